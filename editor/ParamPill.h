#pragma once
// A pill button that toggles a boolean parameter.
#include "editor/PillButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

class ParamPill : public PillButton
{
public:
    ParamPill (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
               const juce::String& buttonText, juce::Colour onColour);
    ~ParamPill() override;

    bool isAttached() const noexcept { return attachment != nullptr; }
    // A right-click opens the switch's MIDI menu instead of switching it.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool pressOpenedMenu = false;
    // Holds a reference to this button, so it must not outlive it.
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamPill)
};

} // namespace vrig
