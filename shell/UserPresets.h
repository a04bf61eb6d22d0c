#pragma once
// User presets: the parameter tree and the extra state as ".vrig" XML files
// in one folder per user. Message thread.
#include "shell/PluginState.h"

namespace vrig
{

// The file name (without ".vrig") for a preset name: trimmed, without the
// characters file systems refuse, without leading dots (no hidden files, no
// "." or ".."), and short enough for any file system. Empty when nothing
// usable is left.
juce::String presetFileName (const juce::String& presetName);

// The name shown for a preset file that stores none: its file name without
// the extension.
juce::String presetNameFromFile (const juce::File& file);

// The user's presets folder (it need not exist yet); empty when the user
// has neither an application-data nor a home folder.
juce::File userPresetsFolder();

// Writes the rig as a preset named after the trimmed name and shows that
// name. False, with nothing changed, when the name leaves no file name or
// the file cannot be written.
bool writeUserPreset (RigmontProcessor&, PresetSelection&, const juce::String& name);

// Restores a preset file and selects it as a user preset (program -1).
// False, with nothing changed, when the file is not one of our presets.
bool readUserPreset (RigmontProcessor&, PresetSelection&, const juce::File& file);

} // namespace vrig
