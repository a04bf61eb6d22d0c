/*
 * Drives a two-setting comparison from four buttons, two that select a setting and two that copy
 * one over the other. The compare object holds the real state; each click changes it first and
 * then calls refresh, which copies the sounding setting back onto the lamps.
 */
#include "editor/CompareButtons.h"

#include "shell/AbCompare.h"

namespace vrig
{

CompareButtons::CompareButtons (AbCompare& c) : compare (c)
{
    setTitle ("A/B compare");
    const char* const names[2] = { "A", "B" };
    for (int setting = 0; setting < 2; ++setting)
    {
        auto& button = getSettingButton (setting);
        button.setComponentID (names[setting]);
        // A switch to a screen reader too: it hears which setting sounds.
        button.setToggleable (true);
        button.setTitle (juce::String ("Setting ") + names[setting]);
        button.setTooltip (juce::String ("Play setting ") + names[setting]
                           + " (the whole rig: every control, the pedal order, the impulse files and the capture)");
        button.onClick = [this, setting] {
            compare.select (setting);
            refresh();
        };

        auto& copy = getCopyButton (setting);
        // With settings numbered 0 and 1, 1 - setting is always the other one: 0 gives "A to B", 1
        // gives "B to A".
        const juce::String from (names[setting]), to (names[1 - setting]);
        copy.setComponentID (from + " to " + to);
        copy.setTitle ("Copy " + from + " over " + to);
        copy.setTooltip ("Copy setting " + from + " over setting " + to);
        copy.onClick = [this, setting] {
            compare.copy (setting, 1 - setting);
            refresh();
        };
    }
    for (auto* button : { &aButton, &bButton, &aToB, &bToA })
        addAndMakeVisible (*button);
    refresh();
}

void CompareButtons::refresh()
{
    for (int setting = 0; setting < 2; ++setting)
    {
        auto& button = getSettingButton (setting);
        const bool sounds = compare.getSounding() == setting;
        // Sends no notification, so showing the state can't set off a button's own click handler.
        if (button.getToggleState() != sounds)
            button.setToggleState (sounds, juce::dontSendNotification);
    }
}

void CompareButtons::resized()
{
    // "A | B" as two halves of one switch, then the two copies side by side.
    auto area = getLocalBounds();
    // Multiplies before dividing, as 28 / 146 alone would be 0 in integers. At width 147 each half
    // gets 28, leaving 85 after the switch gap; the first copy button gets 40 and the last takes
    // the remaining 41, odd pixel included.
    const int half = area.getWidth() * 28 / 146, gap = 4, switchGap = 6;
    aButton.setBounds (area.removeFromLeft (half));
    bButton.setBounds (area.removeFromLeft (half));
    area.removeFromLeft (switchGap);
    const int copy = (area.getWidth() - gap) / 2;
    aToB.setBounds (area.removeFromLeft (copy));
    area.removeFromLeft (gap);
    bToA.setBounds (area);
}

} // namespace vrig
