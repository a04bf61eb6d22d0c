#pragma once
// How a display appears to screen readers: one element whose value is a
// sentence the display writes about its state. Displays that take keys are
// slider-like with a line of help on those keys; displays that only show
// readings (tuner, meters) are a read-only group with an optional longer note.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vrig
{

// A display whose state reads as one sentence ("A4, +2 cents"), for screen
// readers and for the renderer's list of what the panel shows.
class SpokenState
{
public:
    virtual ~SpokenState() = default;
    virtual juce::String getAccessibleValueText() const = 0;
};

class DisplayAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    DisplayAccessibilityHandler (juce::Component& display, std::function<juce::String()> valueText,
                                 const juce::String& help);

    juce::String getHelp() const override { return help; }

private:
    juce::String help;
};

std::unique_ptr<juce::AccessibilityHandler> makeReadoutAccessibility (juce::Component& display,
                                                                      std::function<juce::String()> value,
                                                                      std::function<juce::String()> description = {});

// Tells screen readers that the display's value changed, but only when its
// text differs from the last one told: readings move every tick, words rarely.
void notifyValueIfChanged (juce::Component& display, const juce::String& text, juce::String& lastText);

} // namespace vrig
