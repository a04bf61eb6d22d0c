#pragma once
// The state blob the host keeps in its project: the parameter tree plus the
// chain order, the impulse paths, the program and the preset name. User
// preset files share the tree and the extra attributes. Message thread (or
// whichever thread the host restores on).
#include "shell/RigSnapshot.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vrig
{

class RigmontProcessor;

// What the preset bar shows and the host saves beside the parameters: the
// selected factory program (-1 after a user preset) and the preset's name.
// The processor owns it and hands it to the state and preset code, the only
// code that changes it.
struct PresetSelection
{
    int program = 0;
    juce::String presetName { "Default" };
    // The user preset file last loaded or saved; none after a factory program
    // or a restored state. The preset menu ticks its entry.
    juce::File presetFile;
    // The rig as the preset left it when it was loaded or saved; none once
    // that is unknown (a restored state that was edited), which counts as
    // edited until the next load or save.
    std::optional<RigSnapshot> baseline;
};

// The rig as it is now becomes its preset's unedited state.
void markPresetUnedited (RigmontProcessor&, PresetSelection&);
// Whether the rig has moved away from its preset since it was loaded or saved.
bool isPresetEdited (RigmontProcessor&, const PresetSelection&);

// Adds "order", "irA" and "irB" to a copy of the parameter tree.
void writeExtraState (RigmontProcessor&, juce::ValueTree& tree);

// Puts the chain order, the impulse files and the capture back from a
// restored tree. A file that is gone or cannot be read is kept in its slot
// as unavailable (the built-in sound plays, every save names it again, and
// the processor's restore message says so); a file that loads leaves the
// tree's source parameters as they were saved.
void applyExtraState (RigmontProcessor&, const juce::ValueTree& tree);

// Puts an impulse file back into its slot, as a restored state does: an
// empty path empties the slot, a path whose file is missing or unreadable
// is kept as unavailable, the file already there is not read again, and a
// file that loads leaves the microphone parameters as they were.
void restoreImpulseFile (RigmontProcessor&, int slot, const juce::String& path);

// Replaces the parameter tree with a restored one. Values that are not plain
// numbers are left out, and a parameter the tree does not mention keeps its
// current value. Only the parameters go into the live tree: what a state
// keeps beside them (the other compare setting, MIDI mappings) is not the
// parameter tree's, and would otherwise find its way into presets.
void replaceParameterState (juce::AudioProcessorValueTreeState&, const juce::ValueTree& tree);

// One complete setting as the state saves it: the parameters, the extra
// state, the program, the preset name and whether it was edited. Applying
// one puts all of it back.
juce::ValueTree captureSetting (RigmontProcessor&, const PresetSelection&);
void applySetting (RigmontProcessor&, PresetSelection&, const juce::ValueTree& setting);

void writeStateBlob (RigmontProcessor&, const PresetSelection&, juce::MemoryBlock& destination);

// Restores a blob written by writeStateBlob: the selection, the parameters
// and the extra state. False, with nothing changed, for a blob that is not
// ours; problem (when given) then says why a blob in the framework's
// wrapper was refused (too large or too deeply nested to be a state, say)
// and is empty otherwise.
bool restoreStateBlob (RigmontProcessor&, PresetSelection&, const void* data, int sizeInBytes,
                       juce::String* problem = nullptr);

} // namespace vrig
