#pragma once
// The preset selector: a combo box that lets its owner rebuild the list each
// time the menu opens, so presets saved elsewhere meanwhile are listed.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vrig
{

class PresetBox : public juce::ComboBox
{
public:
    // Called just before the menu opens, by mouse, keyboard or screen reader.
    std::function<void()> onMenuOpening;

    void showPopup() override
    {
        if (onMenuOpening != nullptr)
            onMenuOpening();
        juce::ComboBox::showPopup();
    }
};

} // namespace vrig
