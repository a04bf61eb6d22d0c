#pragma once
// The complete, host-visible parameter set of the rig. The layout adds the
// parameters in the order of engine/ParameterList.h, so a parameter's host
// index is its position there.
#include "engine/ParameterList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vrig
{

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// The tree's atomic value of every parameter, looked up by ID and stored at
// the parameter's position in the list: what the settings snapshot reads.
using RawParameters = std::array<std::atomic<float>*, numParameters>;
RawParameters resolveRawParameters (juce::AudioProcessorValueTreeState& tree);

} // namespace vrig
