#pragma once
// User presets: the parameter tree and the extra state as ".vrig" XML files
// in one folder per user, and what keeps that folder tidy: listing, rename,
// delete, import and export. Message thread.
#include "shell/PluginState.h"

#include <vector>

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
// name; any other preset of that name (letter case ignored) is replaced:
// its file goes to the trash where there is one. False, with nothing
// changed, when the name leaves no file name or the file cannot be written.
bool writeUserPreset (RigmontProcessor&, PresetSelection&, const juce::String& name);

// Restores a preset file and selects it as a user preset (program -1).
// False, with nothing changed, when the file is not one of our presets;
// problem (when given) then says why, to follow the file's name.
bool readUserPreset (RigmontProcessor&, PresetSelection&, const juce::File& file, juce::String* problem = nullptr);

// A user preset as the menu lists it.
struct UserPresetEntry
{
    juce::String name; // as stored in the file
    juce::File file;
};

// Every preset file in the folder, in name order (letter case ignored;
// presets of the same name in the order of their files).
std::vector<UserPresetEntry> listUserPresets();

// The user preset called `name` (letter case ignored, as on Windows), or
// the file a preset of that name would be saved to when that exists; none
// when the name is free. `except` is left out of the search.
juce::File findUserPreset (const juce::String& name, const juce::File& except = {});

// What a rename or an import did: the error is empty when it was done, and
// `existing` names the preset that kept it from being done because it
// already has the name.
struct PresetFileResult
{
    juce::String error;
    juce::File existing;
    juce::File file; // the preset's file afterwards

    bool done() const { return error.isEmpty(); }
};

// Stores a new name in a user preset and moves it to that name's file. A
// name another preset has is refused unless replaceExisting, when that one
// goes (to the trash where there is one) and this takes its place.
PresetFileResult renameUserPreset (const juce::File& file, const juce::String& newName, bool replaceExisting);

enum class PresetDeletion
{
    movedToTrash,
    deleted,
    noTrash, // nothing done: the system has no trash; ask before deleting for good
    failed
};
// Moves a preset file to the trash; without a trash it deletes it only when
// allowed to delete for good.
PresetDeletion deleteUserPreset (const juce::File& file, bool deleteWithoutTrash);

// Copies a preset file from anywhere into the folder under the name it
// stores (or its file's name). A damaged file or one of another kind is
// refused and nothing is copied; a name taken is refused unless
// replaceExisting.
PresetFileResult importUserPreset (const juce::File& source, bool replaceExisting);

// The file an export to `target` writes: target itself when it ends in
// ".vrig", else target with ".vrig" added to its name.
juce::File presetExportFile (const juce::File& target);

// Writes the rig as a preset file anywhere (presetExportFile names it),
// under the preset name shown now. "" or the message.
juce::String exportPreset (RigmontProcessor&, const PresetSelection&, const juce::File& target);

} // namespace vrig
