#pragma once
// Finding a control's parameter in the tree, and the values widgets derive
// from it.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

// Null when the tree has no parameter of that ID.
juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterId);

// The parameter's default in its own units, clamped and snapped to a legal value.
double defaultPlainValue (const juce::RangedAudioParameter& parameter);

// The parameter's name cut to at most 64 characters.
juce::String shortParameterName (const juce::RangedAudioParameter& parameter);

} // namespace vrig
