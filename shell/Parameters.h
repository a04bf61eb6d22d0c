#pragma once
// The complete, host-visible parameter set of the rig.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace vrig
