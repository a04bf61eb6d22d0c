// The look and feel's colours, fonts, knob measures and brushed texture.
#include "editor/RigmontLookAndFeel.h"

#include <gtest/gtest.h>

namespace vrig::test
{
namespace
{

// Colours are compared as packed ARGB values, so a wrong transparency fails too. A failure prints
// the colour id in hexadecimal, the form in which JUCE's headers list them.
TEST (RigmontLookAndFeel, SetsTheStockWidgetColours)
{
    RigmontLookAndFeel lookAndFeel;

    const struct
    {
        int id;
        juce::Colour colour;
    } cases[] {
        { juce::ResizableWindow::backgroundColourId, Palette::background },
        { juce::ComboBox::backgroundColourId, Palette::well },
        { juce::ComboBox::outlineColourId, Palette::outline },
        { juce::ComboBox::textColourId, Palette::cream.interpolatedWith (Palette::orange, 0.45f) },
        { juce::ComboBox::arrowColourId, Palette::orange },
        { juce::PopupMenu::backgroundColourId, Palette::panel },
        { juce::PopupMenu::textColourId, Palette::cream },
        { juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x59ff9452) },
        { juce::PopupMenu::highlightedTextColourId, Palette::cream },
        { juce::TextButton::buttonColourId, Palette::buttonFace },
        { juce::TextButton::buttonOnColourId, Palette::teal },
        { juce::TextButton::textColourOffId, Palette::cream },
        { juce::TextButton::textColourOnId, Palette::background },
        { juce::Label::textColourId, Palette::cream },
        { juce::Slider::rotarySliderFillColourId, Palette::teal },
        { juce::Slider::trackColourId, Palette::teal },
        { juce::TooltipWindow::backgroundColourId, Palette::panel },
        { juce::TooltipWindow::textColourId, Palette::cream },
        { juce::TooltipWindow::outlineColourId, Palette::outline },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lookAndFeel.findColour (c.id).getARGB(), c.colour.getARGB()) << std::hex << c.id;

    EXPECT_EQ (Palette::cream.interpolatedWith (Palette::orange, 0.45f).getARGB(),
               lookAndFeel.findColour (juce::ComboBox::textColourId).getARGB());
}

// A button's font is 0.55 of its height and at most 13: 20 gives 11 and 22 gives 12.1, while 30
// would give 16.5 and is capped. There is no lower limit in the range tried, as a height of 10
// gives 5.5.
TEST (RigmontLookAndFeel, FontsFollowTheirUse)
{
    RigmontLookAndFeel lookAndFeel;
    juce::TextButton button;
    juce::ComboBox box;

    const struct
    {
        int buttonHeight;
        float fontHeight;
    } cases[] { { 20, 11.0f }, { 22, 12.1f }, { 30, 13.0f }, { 10, 5.5f } };

    for (const auto& c : cases)
    {
        const auto font = lookAndFeel.getTextButtonFont (button, c.buttonHeight);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight);
        EXPECT_TRUE (font.isBold());
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.03f);
    }

    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 13.0f);
    EXPECT_FALSE (lookAndFeel.getComboBoxFont (box).isBold());
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.0f);

    // The free function must pass on both its height and its letter spacing unchanged.
    const auto bold = boldFont (12.5f, 0.06f);
    EXPECT_FLOAT_EQ (bold.getHeight(), 12.5f);
    EXPECT_TRUE (bold.isBold());
    EXPECT_FLOAT_EQ (bold.getExtraKerningFactor(), 0.06f);
}

// The text starts 6 pixels in and is 94 wide, so it ends at 100 and leaves 20 of the 120 pixels
// for the arrow. One pixel stays free above and below.
TEST (RigmontLookAndFeel, ComboTextSitsLeftOfTheArrow)
{
    RigmontLookAndFeel lookAndFeel;
    juce::ComboBox box;
    juce::Label label;
    box.setSize (120, 24);
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (6, 1, 94, 22));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 13.0f);
}

// Two limits are tested from both sides: a knob has a body from a body radius of 4 upwards, and
// the grip goes from 28 to 40 lines once that radius is above 18.
TEST (RigmontLookAndFeel, SmallKnobsDropTheirBodyAndLargeOnesGetFinerGrip)
{
    const struct
    {
        int size;
        bool body;
        int gripLines;
    } cases[] {
        { 20, false, 28 }, { 28, false, 28 }, // R = 13: body radius 3.5
        { 29, true, 28 },                     // R = 13.5: body radius exactly 4
        { 44, true, 28 },  { 64, true, 40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        // The height is 10 more than the width, so the outer radius must come from the smaller
        // side: a size of 44 gives (44 - 2) / 2 = 21.
        const auto geometry = RigmontLookAndFeel::rotaryGeometry (c.size, c.size + 10);
        EXPECT_FLOAT_EQ (geometry.outerRadius, ((float) c.size - 2.0f) / 2.0f);
        EXPECT_EQ (geometry.hasBody(), c.body);

        // Without a body there is no grip to draw, so the line count in those rows is not
        // compared.
        if (c.body)
        {
            EXPECT_EQ (geometry.gripLines, c.gripLines);
        }
    }

    // The grip changes where the body radius passes 18.
    const auto justOver = RigmontLookAndFeel::rotaryGeometry (60, 60);
    EXPECT_GT (justOver.bodyRadius, 18.0f);
    EXPECT_EQ (justOver.gripLines, 40);
    const auto justUnder = RigmontLookAndFeel::rotaryGeometry (58, 58);
    EXPECT_LE (justUnder.bodyRadius, 18.0f);
    EXPECT_EQ (justUnder.gripLines, 28);
}

// The arc spans the angles between the origin and the value, always from the smaller to the
// larger, whichever of the two is the value. A value on its origin gives an arc of no length.
TEST (RigmontLookAndFeel, ValueArcRunsFromItsOrigin)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    // Angles run clockwise from twelve o'clock, so the sweep of 1.5 pi has its middle at 2 pi, the
    // top. A proportion of 0.25 lies at 1.25 pi + 0.375 pi = 1.625 pi.
    const auto start = 1.25f * pi, end = 2.75f * pi, top = 2.0f * pi;

    const auto at = [&] (float proportion) { return start + proportion * (end - start); };
    const struct
    {
        float proportion, origin;
        // The expected ends of the arc in drawing order, not value and origin.
        float from, to;
    } cases[] {
        { 0.0f, 0.0f, start, start },
        { 0.5f, 0.0f, start, top },
        { 1.0f, 0.0f, start, end },
        { 0.25f, 0.5f, at (0.25f), top }, // left of centre: back to the top
        { 0.75f, 0.5f, top, at (0.75f) },
        { 0.5f, 0.5f, top, top },
        { 2.0f / 3.0f, 2.0f / 3.0f, at (2.0f / 3.0f), at (2.0f / 3.0f) }, // at its zero: no arc
        { 0.5f, 2.0f / 3.0f, top, at (2.0f / 3.0f) },                     // below zero: back up to it
    };

    for (const auto& c : cases)
    {
        const auto arc = RigmontLookAndFeel::valueArc (start, end, c.proportion, c.origin);
        EXPECT_FLOAT_EQ (arc.getStart(), c.from) << c.proportion << " " << c.origin;
        EXPECT_FLOAT_EQ (arc.getEnd(), c.to) << c.proportion << " " << c.origin;
    }
}

TEST (BrushedTexture, IsOneSharedImageOfFaintWhiteAndBlackStreaks)
{
    const auto& texture = brushedTexture();
    // Comparing addresses shows that repeated calls return the same image and do not build a new
    // one.
    EXPECT_EQ (&texture, &brushedTexture());
    ASSERT_EQ (texture.getWidth(), 512);
    ASSERT_EQ (texture.getHeight(), 256);
    EXPECT_EQ (texture.getFormat(), juce::Image::ARGB);

    int whites = 0, blacks = 0, strongest = 0;
    const juce::Image::BitmapData data (texture, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < texture.getHeight(); ++y)
    {
        for (int x = 0; x < texture.getWidth(); ++x)
        {
            // JUCE stores ARGB pixels multiplied by their alpha, and this call undoes that, so
            // even a faint white streak reads as 255 in each channel.
            const auto pixel = data.getPixelColour (x, y);
            const auto alpha = (int) pixel.getAlpha();
            strongest = juce::jmax (strongest, alpha);

            // A fully transparent pixel has no colour of its own and would otherwise be counted as
            // black.
            if (alpha == 0)
                continue;

            if (pixel.getRed() == 255 && pixel.getGreen() == 255 && pixel.getBlue() == 255)
            {
                ++whites;
                // An opacity of 0.11 is 0.11 * 255 = 28.05, so 28 in a byte.
                EXPECT_LE (alpha, 28); // 0.11 at full strength
            }
            else
            {
                // What isn't pure white must be pure black. ASSERT stops at the first wrong pixel,
                // where EXPECT could print thousands of failures.
                ASSERT_EQ (pixel.getARGB() & 0xffffff, 0u) << x << "," << y;
                ++blacks;
            }
        }
    }

    // Both kinds of streak appear; nothing is darker than 0.32.
    EXPECT_GT (whites, 1000);
    EXPECT_GT (blacks, 1000);
    // 0.32 * 255 = 81.6, rounded up to 82. The limit covers both kinds of streak, as the maximum
    // was taken before they were told apart.
    EXPECT_LE (strongest, 82);
}

} // namespace
} // namespace vrig::test
