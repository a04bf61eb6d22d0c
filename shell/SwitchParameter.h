#pragma once
// An on/off parameter that reports only the position it stands for.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

// Hosts drawing automation send switches any value in between. JUCE's bool
// keeps that raw value and rounds it only when read as a bool, so a host
// would read back 0.27 for "off", and a restored state whose switch already
// rounds the same way would leave the 0.27 in place. Reporting the rounded
// position keeps what hosts read, what the state saves and what the audio
// hears the same.
class SwitchParameter : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

} // namespace vrig
