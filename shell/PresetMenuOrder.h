#pragma once
// The presets in the order the preset menu lists them: the factory presets,
// then the user presets in name order. Program change n chooses entry n;
// the previous and next buttons step through them, wrapping. Message
// thread (the user presets are read from their folder each time).
#include <juce_core/juce_core.h>

#include <vector>

namespace vrig
{

struct MenuPreset
{
    juce::String name;
    int program = -1; // the factory program, or -1 for a user preset
    juce::File file;  // the user preset's file
};

std::vector<MenuPreset> presetsInMenuOrder();

// The entry of the preset chosen now: its user file, or its factory
// program while no file is chosen; -1 when it is neither.
int menuIndexOf (const std::vector<MenuPreset>&, int program, const juce::File& presetFile);

// The entry `delta` steps on from `current`, wrapping; from no entry (-1),
// a step forward goes to the first and a step back to the last. -1 for an
// empty list.
int steppedMenuIndex (int current, int delta, int count);

} // namespace vrig
