#pragma once
// Loading the files a rig plays, impulse responses and neural captures, for
// the command line: the processor's messages name the file alone (the
// editor shows them beside the loader that chose it); these also name the
// option, and say what a file of the wrong kind is not.
#include "shell/RigmontProcessor.h"

namespace vrig
{

// Loads --ir-a (slot 0) or --ir-b (slot 1). Returns an error message, empty
// on success.
juce::String loadImpulseOption (RigmontProcessor& processor, int slot, const juce::File& file);

// Loads --capture. Returns an error message, empty on success.
juce::String loadCaptureOption (RigmontProcessor& processor, const juce::File& file);

} // namespace vrig
