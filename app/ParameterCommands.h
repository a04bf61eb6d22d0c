#pragma once
// Reading and writing the processor's parameters by ID from text, for the
// command-line programs.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

// One line per parameter: index, ID, name, range, default, unit.
juce::String describeParameters (juce::AudioProcessor& processor);

// Sets the parameter with the given ID from a value in its own units
// (choices also take their item text, switches on/off), snapped as a host
// would. Returns an error message, empty on success.
juce::String setParameterFromText (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText);

// The IDs most like a mistyped one, best first.
juce::StringArray closestParameterIds (juce::AudioProcessor& processor, const juce::String& id, int count = 3);

} // namespace vrig
