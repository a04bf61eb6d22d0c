/*
 * Applies factory presets as host programs: the selection is rewritten first, then the parameters
 * and the chain order, and the unedited mark comes last because it records the rig as it stands.
 */
#include "shell/Programs.h"

#include "shell/FactoryPresets.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{

int numFactoryPrograms() { return (int) factoryPresets().size(); }

juce::String factoryProgramName (int index)
{
    if (index < 0 || index >= numFactoryPrograms())
        return {};
    return juce::String (factoryPresets()[(size_t) index].name);
}

void selectFactoryProgram (RigmontProcessor& processor, PresetSelection& selection, int index)
{
    if (index < 0 || index >= numFactoryPrograms())
        return;

    const auto& preset = factoryPresets()[(size_t) index];
    selection.program = index;
    selection.presetName = juce::String (preset.name);
    // A file left here would make menuIndexOf ignore the program.
    selection.presetFile = juce::File();

    // Everything the preset does not list returns to its default.
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    auto& parameters = processor.getParameterState();
    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = parameters.getParameter (juce::String (id));
        if (parameter == nullptr)
            continue;
        // Preset values are in the parameter's own units, so they are snapped to a legal value
        // before being normalised.
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }

    // An empty order means the default one, not the order in use before.
    processor.setChainOrder (preset.order.empty() ? defaultChainOrder : parseChainOrder (preset.order.c_str()));
    markPresetUnedited (processor, selection);
}

} // namespace vrig
