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

// Moves the named user preset to the trash, or deletes it when the system
// has none; `done` says which. Returns an error message, empty on success.
juce::String deleteUserPresetByName (const juce::String& name, juce::String& done);

// Renames a user preset; a name another preset has is refused. Returns an
// error message, empty on success.
juce::String renameUserPresetByName (const juce::String& oldName, const juce::String& newName);

// Binds a MIDI controller to the parameter with the given ID. Returns an
// error message, empty on success.
juce::String bindControllerById (RigmontProcessor& processor, int controller, const juce::String& id);

} // namespace vrig
