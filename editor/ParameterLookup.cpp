/*
 * Looks up parameters and converts between their own units and the 0 to 1 values that JUCE stores
 * and sends to the host.
 */
#include "editor/ParameterLookup.h"

namespace vrig
{

juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState* state, const juce::String& parameterId)
{
    if (state == nullptr || parameterId.isEmpty())
        return nullptr;

    return state->getParameter (parameterId);
}

double defaultPlainValue (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue());
    return (double) range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

void setPlainValue (juce::RangedAudioParameter& parameter, double value)
{
    // Snaps before normalising, so the host receives a legal step: in a linear range of 0 to 10
    // with steps of 0.5, 3.3 becomes 3.5 and is sent as 0.35.
    const auto& range = parameter.getNormalisableRange();
    parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue ((float) value)));
}

void setPlainValueAsGesture (juce::RangedAudioParameter& parameter, double value)
{
    parameter.beginChangeGesture();
    setPlainValue (parameter, value);
    parameter.endChangeGesture();
}

juce::String shortParameterName (const juce::RangedAudioParameter& parameter) { return parameter.getName (64); }

} // namespace vrig
