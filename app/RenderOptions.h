#pragma once
// Command line of rigmont-render. Every option is one row of the table in
// RenderOptions.cpp, which both parses it and lists it in the usage.
#include "EditorSnapshot.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vrig
{

struct RenderOptions
{
    juce::File input, output;
    double demoSeconds = 0.0; // > 0: synthesise the demo phrase instead of reading a file
    std::optional<int> bits;  // 16, 24 or 32 (float); none: the output format's own (32 for WAV, else 24)
    int blockSize = 256;
    double tailSeconds = 2.0;
    std::optional<double> tempoBpm;
    std::vector<std::pair<juce::String, juce::String>> sets; // ID, value text, in command-line order
    juce::String preset;                                     // factory name or number, or a .vrig file
    juce::File stateIn, stateOut;                            // state blobs as a host stores them
    juce::String savePresetName;
    juce::File impulseFiles[2]; // microphone A and B; a default File = none
    juce::File captureFile;     // a default File = none
    juce::File tunerLog;        // CSV of the tuner's readings; the output file is then optional
    juce::File midiFile;        // program changes and controllers played against the render; none by default
    std::vector<std::pair<int, juce::String>> controllerMappings; // CC number, parameter ID
    juce::String deletePresetName;
    juce::String renameFrom, renameTo;
    SnapshotOptions snapshot;
    bool monoOut = false, quiet = false, json = false, listParams = false, listPresets = false, help = false;

    // Saving a preset or a state, tidying the presets or picturing the
    // editor is a job of its own: no files to render needed.
    bool saves() const
    {
        return savePresetName.isNotEmpty() || stateOut != juce::File() || snapshot.wanted() || tidiesPresets();
    }
    // --delete-preset and --rename-preset, which come alone.
    bool tidiesPresets() const { return deletePresetName.isNotEmpty() || renameFrom.isNotEmpty(); }
};

// Returns an error message, or an empty string when the options are usable.
juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& options);

juce::String renderUsage();

} // namespace vrig
