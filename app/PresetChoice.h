#pragma once
// What --preset names: a factory preset by number or name, a user preset by
// name, or a user preset file (a name ending in .vrig). A name that a
// factory and a user preset share means the factory preset, so a script
// written for the factory sound keeps it; "user:NAME" picks the user's
// preset and "factory:NAME" says the factory one outright.
#include "shell/RigmontProcessor.h"

namespace vrig
{

struct PresetChoice
{
    int factoryIndex = -1; // the factory preset, when >= 0
    juce::File userFile;   // else the user preset's file
    juce::String note;     // which one a shared name meant and how to pick the other; "" when nothing was shared
};

// Finds the preset the text names. Returns an error message, or "" with the
// choice made.
juce::String choosePreset (const juce::String& text, PresetChoice& choice);

// The user preset called `name` (exactly, else with letter case ignored),
// as --preset "user:NAME" finds it; `option` leads the error message.
juce::String chooseUserPreset (const juce::String& option, const juce::String& name, PresetChoice& choice);

// Selects the chosen preset. Returns an error message, empty on success.
juce::String applyPreset (RigmontProcessor& processor, const PresetChoice& choice);

// choosePreset, then applyPreset.
juce::String applyPreset (RigmontProcessor& processor, const juce::String& preset);

// One line per factory preset (number, name, category), then one per user
// preset ("user", name, file); a user preset that its name alone does not
// reach (a factory preset has it too) gets a fourth column, what --preset
// takes for it.
juce::String describePresets();

} // namespace vrig
