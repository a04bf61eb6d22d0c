/*
 * Builds the accessibility handlers through which displays speak their state as text. Both kinds
 * wrap a callback in a read-only value interface, so the sentence is made afresh at each query and
 * nothing is stored here. Displays call notifyValueIfChanged to announce a new sentence, keeping
 * the last one themselves.
 */
#include "editor/DisplayAccessibility.h"

namespace vrig
{
namespace
{
// The value is only read: the display's own keys and mouse change it.
class SentenceValue : public juce::AccessibilityTextValueInterface
{
public:
    // The callback is called without a check, so it must not be empty, and what it captures has to
    // outlive the handler.
    explicit SentenceValue (std::function<juce::String()> text) : valueText (std::move (text)) {}
    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return valueText(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> valueText;
};

class ReadoutAccessibility : public juce::AccessibilityHandler
{
public:
    ReadoutAccessibility (juce::Component& display, std::function<juce::String()> value,
                          std::function<juce::String()> description)
        : AccessibilityHandler (display, juce::AccessibilityRole::group, {},
                                Interfaces { std::make_unique<SentenceValue> (std::move (value)) }),
          descriptionText (std::move (description))
    {}

    juce::String getDescription() const override
    {
        // Without a callback the base class answers, with the description set on the component.
        return descriptionText ? descriptionText() : AccessibilityHandler::getDescription();
    }

private:
    std::function<juce::String()> descriptionText;
};
} // namespace

// The slider role marks a display that can be operated, although its value interface refuses
// edits.
DisplayAccessibilityHandler::DisplayAccessibilityHandler (juce::Component& display,
                                                          std::function<juce::String()> valueText,
                                                          const juce::String& helpText)
    : AccessibilityHandler (display, juce::AccessibilityRole::slider, {},
                            { std::make_unique<SentenceValue> (std::move (valueText)) }),
      help (helpText)
{}

std::unique_ptr<juce::AccessibilityHandler> makeReadoutAccessibility (juce::Component& display,
                                                                      std::function<juce::String()> value,
                                                                      std::function<juce::String()> description)
{
    return std::make_unique<ReadoutAccessibility> (display, std::move (value), std::move (description));
}

void notifyValueIfChanged (juce::Component& display, const juce::String& text, juce::String& lastText)
{
    // An empty first text matches an empty lastText and is not announced.
    if (text == lastText)
        return;
    // Stored even when there is no handler, so a screen reader that starts later is not sent an
    // event for this text.
    lastText = text;
    if (auto* handler = display.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

} // namespace vrig
