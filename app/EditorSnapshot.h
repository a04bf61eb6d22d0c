#pragma once
// The renderer's editor pictures: a PNG of the plug-in window and a JSON list
// of where every part of the main panel sits, both made without a window on
// screen.
#include <juce_core/juce_core.h>

namespace vrig
{

class RigmontProcessor;

struct SnapshotOptions
{
    juce::File snapshot, layout; // a default File = not wanted
    int width = 1440, height = 780;
    int page = 0; // 0 pedals, 1 amp, 2 cab, 3 effects

    bool wanted() const { return snapshot != juce::File() || layout != juce::File(); }
};

// Takes --snapshot, --snapshot-size, --page or --layout with its value.
// Returns an error message, or an empty string.
juce::String applySnapshotOption (SnapshotOptions& options, const juce::String& option, const juce::String& value);

// Opens the editor on the processor, off screen, and writes the files asked
// for. Each file appears whole or not at all. Returns an error message or "".
juce::String writeEditorSnapshot (RigmontProcessor& processor, const SnapshotOptions& options);

} // namespace vrig
