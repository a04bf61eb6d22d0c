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

// Snaps a value in the parameter's own units to its grid and sets it,
// notifying the host.
void setPlainValue (juce::RangedAudioParameter& parameter, double value);

// The same as one complete host gesture: begin, set, end.
void setPlainValueAsGesture (juce::RangedAudioParameter& parameter, double value);

// The parameter's name cut to at most 64 characters.
juce::String shortParameterName (const juce::RangedAudioParameter& parameter);

} // namespace vrig
