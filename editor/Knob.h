#pragma once
// A rotary control bound to one parameter, with its caption above and its
// value text below.
#include "editor/ControlSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

class Knob : public juce::Component
{
public:
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& label,
          juce::Colour colour, bool bipolar);
    ~Knob() override;

    // Sets the caption (the component's own name is not used for anything else).
    void setName (const juce::String& newLabel) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isAttached() const noexcept { return attachment != nullptr; }
    // Replaces the tooltip; screen readers read it as the help text.
    void setTooltip (const juce::String& text);
    juce::String getTooltip() { return slider.getTooltip(); }

    // Caption size after shrinking to fit width w (for layout checks).
    static float captionFontHeight (const juce::String& caption, int width);

private:
    // Screen readers skip the wrapper and read the control inside it.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ControlSlider slider;
    juce::String label;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace vrig
