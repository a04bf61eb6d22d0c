#pragma once
// Naming rules of user preset files.
#include <juce_core/juce_core.h>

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

} // namespace vrig
