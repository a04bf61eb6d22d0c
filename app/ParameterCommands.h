#pragma once
// Reading and writing the processor's parameters by ID from text, presets
// and saved states, for the command-line programs.
#include "shell/RigmontProcessor.h"

namespace vrig
{

// One line per parameter: index, ID, name, range, default, unit; the index
// is the parameter's position in engine/ParameterList.h.
juce::String describeParameters (juce::AudioProcessor& processor);

// Sets the parameter with the given ID from a value in its own units
// (choices also take their item text, switches on/off), snapped as a host
// would. Returns an error message, empty on success. A value outside the
// parameter's range is clamped, and warning (when given) says so.
juce::String setParameterFromText (juce::AudioProcessor& processor, const juce::String& id,
                                   const juce::String& valueText, juce::String* warning = nullptr);

// The IDs most like a mistyped one, best first.
juce::StringArray closestParameterIds (juce::AudioProcessor& processor, const juce::String& id, int count = 3);

// Read or write a state blob exactly as a host stores it. Return an error
// message, empty on success.
juce::String loadStateFile (RigmontProcessor& processor, const juce::File& file);
juce::String saveStateFile (RigmontProcessor& processor, const juce::File& file);

juce::String saveUserPreset (RigmontProcessor& processor, const juce::String& name);

} // namespace vrig
