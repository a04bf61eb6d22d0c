#pragma once
// A selector bound to a choice parameter, with an optional caption above.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

class Choice : public juce::Component
{
public:
    // An empty label means no caption.
    Choice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& label);
    ~Choice() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isAttached() const noexcept { return attachment != nullptr; }
    void setTooltip (const juce::String& text);
    juce::String getTooltip() { return comboBox.getTooltip(); }

private:
    // Screen readers skip the wrapper and read the control inside it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Screen readers hear the parameter's name as the title and the selected
    // item as the value (the stock box offers the item as its title).
    class Box : public juce::ComboBox
    {
    public:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
        // A right-click opens the control's MIDI menu.
        void mouseDown (const juce::MouseEvent&) override;
    };

    Box comboBox;
    juce::String label;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Choice)
};

} // namespace vrig
