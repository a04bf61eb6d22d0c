#pragma once
// A vertical slider bound to one parameter: value on top, caption below.
#include "editor/ControlSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

class Fader : public juce::Component
{
public:
    Fader (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& label,
           juce::Colour colour);
    ~Fader() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isAttached() const noexcept { return attachment != nullptr; }
    void setTooltip (const juce::String& text);
    juce::String getTooltip() { return slider.getTooltip(); }

    // The number drawn above the fader: one decimal, "+" above 0.05.
    static juce::String valueText (double value);

private:
    // Screen readers skip the wrapper and read the control inside it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ControlSlider slider;
    juce::String label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
};

} // namespace vrig
