#pragma once
// The preset selector: a combo box that lets its owner rebuild the list each
// time the menu opens, so presets saved elsewhere meanwhile are listed. Its
// arrow keys swap the whole rig for the next preset, so they only do so once
// the player has reached the box with Tab; focus it got otherwise (a window
// coming to the front, a menu closing) leaves the arrows inert and draws no
// ring.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vrig
{

class PresetBox : public juce::ComboBox
{
public:
    PresetBox() { setMouseClickGrabsKeyboardFocus (false); }

    // Called just before the menu opens, by mouse, keyboard or screen reader.
    std::function<void()> onMenuOpening;

    void showPopup() override
    {
        if (onMenuOpening != nullptr)
            onMenuOpening();
        juce::ComboBox::showPopup();
    }

    // What the arrows do once the player has Tabbed here: step through the
    // presets (-1 back, +1 on), never onto the menu's other entries.
    std::function<void (int direction)> onArrowStep;

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto code = key.getKeyCode();
        const bool back = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey;
        const bool arrow = back || code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey;
        if (arrow && ! showsFocusRing())
            return false;
        if (arrow && onArrowStep != nullptr)
        {
            onArrowStep (back ? -1 : 1);
            return true;
        }
        return juce::ComboBox::keyPressed (key);
    }

    void focusGained (FocusChangeType cause) override
    {
        reachedByTab = cause == focusChangedByTabKey;
        juce::ComboBox::focusGained (cause);
    }

    // Whether the look and feel draws the focus ring.
    bool showsFocusRing() const { return reachedByTab && hasKeyboardFocus (false); }

private:
    bool reachedByTab = false;
};

} // namespace vrig
