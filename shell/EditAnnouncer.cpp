/*
 * Listens to the processor's parameters and reports a non-parameter state change to the host,
 * either on request or, under LV2, when a gesture ends on a different value than it began with.
 */
#include "shell/EditAnnouncer.h"

namespace vrig
{

// The start values are sized once here, so the processor's parameters must already exist. The
// processor must also outlive this object, whose destructor unregisters from them.
EditAnnouncer::EditAnnouncer (juce::AudioProcessor& p)
    : processor (p), valueAtGestureStart ((size_t) p.getParameters().size(), 0.0f)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

EditAnnouncer::~EditAnnouncer()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void EditAnnouncer::announce()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void EditAnnouncer::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const auto& parameters = processor.getParameters();
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2
        || ! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    const float value = parameters[parameterIndex]->getValue();
    auto& atStart = valueAtGestureStart[(size_t) parameterIndex];
    // A knob moved from 0.5 to 0.7 and back to 0.5 before release announces nothing.
    if (gestureIsStarting)
        atStart = value;
    else if (value != atStart)
        announce();
}

} // namespace vrig
