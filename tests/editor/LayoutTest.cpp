// Where each widget puts its parts, the captions' fitting, and the order
// the keyboard visits a section's controls in.
#include "WidgetTestSupport.h"

#include "editor/Choice.h"
#include "editor/Fader.h"
#include "editor/Knob.h"
#include "editor/Section.h"

namespace vrig::test
{
namespace
{

using LayoutTest = WidgetTest;

// The rows agree with 15 pixels kept above the dial, 24 below it and 4 at each side. At 40x60 the
// height left is 60 - 39 = 21, less than the width of 32, so the dial is 21 square and starts at x
// = (40 - 21) / 2 = 9.
TEST_F (LayoutTest, KnobCentresItsDialBetweenCaptionAndValue)
{
    const struct
    {
        int w, h;
        juce::Rectangle<int> slider;
    } cases[] {
        { 80, 120, { 8, 23, 64, 64 } }, // capped at 64
        { 40, 60, { 9, 15, 21, 21 } },  // limited by the height left
        { 30, 100, { 4, 34, 22, 22 } }, // limited by the width
        { 60, 30, { 30, 15, 0, 0 } },   // nothing left for the dial
        { 10, 8, { 5, 8, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        Knob knob (state(), "ampGain", "Gain", juce::Colours::teal, false);
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.getSlider().getBounds(), c.slider);
    }
}

// Sixteen pixels go to each strip, so 200 leaves 200 - 32 = 168 for the slider. When the strips
// need more than there is, the height is 0 and never negative.
TEST_F (LayoutTest, FaderLeavesStripsForValueAndCaption)
{
    const struct
    {
        int w, h;
        juce::Rectangle<int> slider;
    } cases[] {
        { 30, 200, { 0, 16, 30, 168 } },
        { 24, 20, { 0, 16, 24, 0 } },
        { 24, 10, { 0, 10, 24, 0 } },
    };

    for (const auto& c : cases)
    {
        Fader fader (state(), "geq1", "80", juce::Colours::teal);
        fader.setSize (c.w, c.h);
        EXPECT_EQ (fader.getSlider().getBounds(), c.slider);
    }
}

// A caption takes 15 pixels; the box is centred in the rest and at most 24 high. At height 50 that
// gives 15 + (35 - 24) / 2 = 20, rounded down. At height 30 only 15 are left, and the box shrinks
// to them.
TEST_F (LayoutTest, ChoiceBoxSitsBelowItsOptionalCaption)
{
    const struct
    {
        const char* label;
        int w, h;
        juce::Rectangle<int> box;
    } cases[] {
        { "Type", 100, 50, { 0, 20, 100, 24 } },
        { "", 100, 30, { 0, 3, 100, 24 } },
        { "Type", 90, 30, { 0, 15, 90, 15 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        Choice choice (state(), "drvType", c.label);
        choice.setSize (c.w, c.h);
        EXPECT_EQ (choice.getComboBox().getBounds(), c.box);
    }
}

// The content area loses 8 pixels at each side, 32 at the top and 4 at the bottom: 300 - 16 = 284
// and 200 - 36 = 164.
TEST_F (LayoutTest, SectionPlacesItsSwitchAndContentArea)
{
    Section section ("Compressor", &state(), "compOn", juce::Colours::orange);
    section.setSize (300, 200);
    EXPECT_EQ (section.getPowerButton()->getBounds(), juce::Rectangle<int> (274, 5, 18, 18));
    EXPECT_EQ (section.getContentBounds(), juce::Rectangle<int> (8, 32, 284, 164));

    // Too small for any content: the size stops at zero while the corner stays where it was.
    section.setSize (10, 20);
    EXPECT_EQ (section.getContentBounds(), juce::Rectangle<int> (8, 32, 0, 0));
}

TEST_F (LayoutTest, LongKnobCaptionsShrinkDownTo8Point5)
{
    EXPECT_FLOAT_EQ (Knob::captionFontHeight ("Gain", 80), 10.5f);
    EXPECT_FLOAT_EQ (Knob::captionFontHeight ("Reverb Pre-Delay Humanize", 40), 8.5f);

    // Somewhere between, a caption just too wide steps down by half points.
    const auto mid = Knob::captionFontHeight ("Presence", 52);
    // The exact height depends on the metrics of the installed font, so only the range and the
    // half-point grid are checked. Twice a multiple of 0.5 is a whole number.
    EXPECT_LE (mid, 10.5f);
    EXPECT_GE (mid, 8.5f);
    EXPECT_FLOAT_EQ (mid * 2.0f, std::round (mid * 2.0f));
}

// The sign follows the rounded text: 0.04 reads as zero and gets no plus, while 0.06 rounds up to
// 0.1 and does.
TEST_F (LayoutTest, FaderValueTextHasASignOnlyAboveFiveHundredths)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] {
        { 0.04, "0.0" }, { 0.06, "+0.1" }, { 12.0, "+12.0" }, { 0.0, "0.0" }, { -3.0, "-3.0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Fader::valueText (c.value), juce::String (c.text)) << c.value;
}

TEST_F (LayoutTest, TabVisitsSectionControlsInCreationOrder)
{
    Section section ("Amp", &state(), "ampOn", juce::Colours::orange);
    section.setSize (400, 200);

    // Created left to right but placed right to left and bottom to top, so
    // position order would be the reverse.
    Knob first (state(), "ampGain", "Gain", juce::Colours::teal, false);
    Knob second (state(), "ampBass", "Bass", juce::Colours::teal, false);
    Choice third (state(), "ampModel", "");
    section.addAndMakeVisible (first);
    section.addAndMakeVisible (second);
    section.addAndMakeVisible (third);
    first.setBounds (300, 100, 60, 90);
    second.setBounds (150, 60, 60, 90);
    third.setBounds (10, 40, 100, 24);

    const auto order = juce::KeyboardFocusTraverser().getAllComponents (&section);
    // The focus stops are the inner slider and combo box, not the widgets around them, and the
    // section's own switch comes first. Comparing whole lists also catches an extra stop.
    const std::vector<juce::Component*> expected { section.getPowerButton(), &first.getSlider(), &second.getSlider(),
                                                   &third.getComboBox() };
    EXPECT_EQ (order, expected);
}

} // namespace
} // namespace vrig::test
