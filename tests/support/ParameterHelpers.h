#pragma once
// Reading and setting a processor's parameters in their own units, as the
// host would set them.
#include "shell/RigmontProcessor.h"

namespace vrig::test
{

inline float valueOf (RigmontProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline float defaultOf (RigmontProcessor& p, const juce::String& id)
{
    auto* parameter = p.getParameterState().getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

inline void setValue (RigmontProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.getParameterState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

} // namespace vrig::test
