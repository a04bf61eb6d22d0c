// The host's programs: the factory presets.
#include "shell/FactoryPresets.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{

int RigmontProcessor::getNumPrograms()
{
    return (int) factoryPresets().size();
}

const juce::String RigmontProcessor::getProgramName (int index)
{
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return {};
    return juce::String (presets[(size_t) index].name);
}

void RigmontProcessor::setCurrentProgram (int index)
{
    const auto& presets = factoryPresets();
    if (index < 0 || index >= (int) presets.size())
        return;

    const auto& preset = presets[(size_t) index];
    currentProgram = index;
    currentPresetName = juce::String (preset.name);

    // Everything the preset does not list returns to its default.
    for (auto* parameter : getParameters())
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    for (const auto& [id, value] : preset.values)
    {
        auto* parameter = parameters.getParameter (juce::String (id));
        if (parameter == nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (value)));
    }

    setChainOrder (preset.order.empty() ? defaultChainOrder : parseChainOrder (preset.order.c_str()));
    announcer.announceSoon();
}

} // namespace vrig
