/*
 * Flattens factory and user presets into one list, built anew on each call, and does the index
 * arithmetic on it.
 */
#include "shell/PresetMenuOrder.h"

#include "shell/Programs.h"
#include "shell/UserPresets.h"

namespace vrig
{

std::vector<MenuPreset> presetsInMenuOrder()
{
    std::vector<MenuPreset> presets;
    for (int program = 0; program < numFactoryPrograms(); ++program)
        presets.push_back ({ factoryProgramName (program), program, {} });
    for (auto& entry : listUserPresets())
        presets.push_back ({ entry.name, -1, entry.file });
    return presets;
}

int menuIndexOf (const std::vector<MenuPreset>& presets, int program, const juce::File& presetFile)
{
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        // A chosen file decides alone: when it is not listed, the program is not tried.
        if (presetFile != juce::File() ? preset.file == presetFile : (program >= 0 && preset.program == program))
            return (int) i;
    }
    return -1;
}

int steppedMenuIndex (int current, int delta, int count)
{
    if (count <= 0)
        return -1;
    if (current < 0 || current >= count)
        return delta >= 0 ? 0 : count - 1;
    // C++ remainders can be negative: 0 - 1 with count 5 gives -1, then 4.
    return ((current + delta) % count + count) % count;
}

} // namespace vrig
