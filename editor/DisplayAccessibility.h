#pragma once
// How a display appears to screen readers: one slider-like element whose
// value is a sentence the display writes about its state, with a line of
// help on the keys it takes.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vrig
{

class DisplayAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    DisplayAccessibilityHandler (juce::Component& display, std::function<juce::String()> valueText,
                                 const juce::String& help);

    juce::String getHelp() const override { return help; }

private:
    juce::String help;
};

} // namespace vrig
