#include "editor/DisplayAccessibility.h"

namespace vrig
{
namespace
{
// The value is only read: the display's own keys and mouse change it.
class SentenceValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit SentenceValue (std::function<juce::String()> text) : valueText (std::move (text)) {}
    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return valueText(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> valueText;
};
} // namespace

DisplayAccessibilityHandler::DisplayAccessibilityHandler (juce::Component& display,
                                                          std::function<juce::String()> valueText,
                                                          const juce::String& helpText)
    : AccessibilityHandler (display, juce::AccessibilityRole::slider, {},
                            { std::make_unique<SentenceValue> (std::move (valueText)) }),
      help (helpText)
{}

} // namespace vrig
