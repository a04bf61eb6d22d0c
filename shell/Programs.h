#pragma once
// The host's programs: the factory presets applied to the processor.
// Message thread.
#include "shell/PluginState.h"

namespace vrig
{

int numFactoryPrograms();
// The preset's name, or "" for an index that names none.
juce::String factoryProgramName (int index);

// Sets the selection to the preset, every parameter to its default and
// then to the preset's values, and the preset's chain order. An index that
// names no preset changes nothing.
void selectFactoryProgram (RigmontProcessor&, PresetSelection&, int index);

} // namespace vrig
