#pragma once
// Whether a display that takes the keyboard focus on a click shows its
// focus outline. A click gives it the keys (the arrows then act on what was
// clicked, not on whatever had the focus before) but leaves no outline
// behind; the outline shows once the player reaches it with Tab or uses a
// key in it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class FocusOutline
{
public:
    void focusGained (juce::Component::FocusChangeType cause) noexcept
    {
        fromKeyboard = cause != juce::Component::focusChangedByMouseClick;
    }
    void keyUsed() noexcept { fromKeyboard = true; }
    bool shows (const juce::Component& owner) const { return fromKeyboard && owner.hasKeyboardFocus (false); }

private:
    bool fromKeyboard = false;
};

} // namespace vrig
