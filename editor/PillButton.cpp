/*
 * Gives a text button its lit colour and a space-key press, without taking keyboard focus on a
 * click.
 */
#include "editor/PillButton.h"

namespace vrig
{

PillButton::PillButton (const juce::String& buttonText, juce::Colour onColour) : juce::TextButton (buttonText)
{
    setColour (juce::TextButton::buttonOnColourId, onColour);
    setMouseClickGrabsKeyboardFocus (false);
}

bool PillButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        // The click is posted, so the toggle changes after this returns.
        triggerClick();
        return true;
    }

    return juce::TextButton::keyPressed (key);
}

} // namespace vrig
