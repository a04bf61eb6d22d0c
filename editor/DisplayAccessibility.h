#pragma once
// Screen-reader face of a display that shows readings but takes no input:
// its value is a sentence the display keeps current, its description an
// optional longer note.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vrig
{

std::unique_ptr<juce::AccessibilityHandler> makeReadoutAccessibility (juce::Component& display,
                                                                      std::function<juce::String()> value,
                                                                      std::function<juce::String()> description = {});

// Tells screen readers that the display's value changed, but only when its
// text differs from the last one told: readings move every tick, words rarely.
void notifyValueIfChanged (juce::Component& display, const juce::String& text, juce::String& lastText);

} // namespace vrig
