// Which keys ask for which step, and the resolution a value text shows.
#include "editor/KeyboardSteps.h"

#include <gtest/gtest.h>

using namespace vrig;

// Text before the number is skipped, as in "Cone 45%", and only the first number counts, as in "60
// / 40". Without a digit the result is 0, meaning that the text shows no resolution.
TEST (KeyboardSteps, TheDisplayedResolutionIsTheLastDigitOfTheFirstNumber)
{
    const struct
    {
        const char* text;
        // Given in the base unit: "1.50 kHz" shows hundredths of a kilohertz, so 0.01 * 1000 = 10
        // Hz. "5." has no decimals and counts as whole units.
        double resolution;
    } cases[] {
        { "+2.5 dB", 0.1 },   { "-4.5 dB", 0.1 },    { "80 ms", 1.0 },    { "7.5 ms", 0.1 },  { "0.70", 0.01 },
        { "1.50 kHz", 10.0 }, { "12.0 kHz", 100.0 }, { "Cone 45%", 1.0 }, { "60 / 40", 1.0 }, { "Cap centre", 0.0 },
        { "Off", 0.0 },       { "A", 0.0 },          { "5.", 1.0 },       { "", 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (displayedResolution (c.text), c.resolution) << c.text;
}

// Shift makes an arrow step ten times larger, from 0.01 to 0.1, the same as a page key, but makes
// no difference to End. Arrows with Ctrl or Alt must give no step, which leaves those combinations
// free for other uses.
TEST (KeyboardSteps, ArrowsPageKeysHomeAndEndAskForTheirSteps)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    const struct
    {
        K key;
        KeyStep::Kind kind;
        // The sign of the step; 0 where the key names an end of the range or asks for nothing.
        int direction;
        double fraction;
    } cases[] {
        { K (K::upKey), KeyStep::byFraction, 1, 0.01 },
        { K (K::rightKey), KeyStep::byFraction, 1, 0.01 },
        { K (K::downKey), KeyStep::byFraction, -1, 0.01 },
        { K (K::leftKey), KeyStep::byFraction, -1, 0.01 },
        { K (K::upKey, shift, 0), KeyStep::byFraction, 1, 0.1 },
        { K (K::leftKey, shift, 0), KeyStep::byFraction, -1, 0.1 },
        { K (K::pageUpKey), KeyStep::byFraction, 1, 0.1 },
        { K (K::pageDownKey), KeyStep::byFraction, -1, 0.1 },
        { K (K::homeKey), KeyStep::toStart, 0, 0.0 },
        { K (K::endKey, shift, 0), KeyStep::toEnd, 0, 0.0 },
        { K (K::upKey, ctrl, 0), KeyStep::none, 0, 0.0 },
        { K (K::rightKey, alt, 0), KeyStep::none, 0, 0.0 },
        { K (K::tabKey), KeyStep::none, 0, 0.0 },
        { K ('a'), KeyStep::none, 0, 0.0 },
    };
    for (const auto& c : cases)
    {
        const auto step = keyStepFor (c.key);
        EXPECT_EQ (step.kind, c.kind) << c.key.getTextDescription();
        EXPECT_EQ (step.direction, c.direction) << c.key.getTextDescription();
        EXPECT_DOUBLE_EQ (step.fraction, c.fraction) << c.key.getTextDescription();
    }
}
