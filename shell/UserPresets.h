#pragma once
// User presets: the parameter tree and the extra state as ".vrig" XML files
// in one folder per user. Message thread.
#include "shell/PluginState.h"

namespace vrig
{

// The file name (without ".vrig") for a preset name: the trimmed name with
// every character a file name cannot hold (anywhere) written as %XX, as are
// "%" itself, a leading or trailing dot and the first letter of a Windows
// device name; shortened to fit any file system. Empty for a blank name.
juce::String presetFileName (const juce::String& presetName);

// The name a preset file's name stands for: its name without the extension,
// with presetFileName's %XX undone.
juce::String presetNameFromFile (const juce::File& file);

// The name stored in a preset file, read from its outer element alone (cheap
// enough for a whole menu); the file's own name when it stores none.
juce::String readPresetName (const juce::File& file);

// The user's presets folder (it need not exist yet); empty when the user
// has neither an application-data nor a home folder.
juce::File userPresetsFolder();

// Writes the rig as a preset named after the trimmed name and shows that
// name. False, with nothing changed, when the name leaves no file name or
// the file cannot be written.
bool writeUserPreset (RigmontProcessor&, PresetSelection&, const juce::String& name);

// Restores a preset file and selects it as a user preset (program -1).
// False, with nothing changed, when the file is not one of our presets;
// problem (when given) then says why, to follow the file's name.
bool readUserPreset (RigmontProcessor&, PresetSelection&, const juce::File& file, juce::String* problem = nullptr);

} // namespace vrig
