#include "shell/EditAnnouncer.h"

namespace vrig
{

EditAnnouncer::EditAnnouncer (juce::AudioProcessor& p) : processor (p)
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

void EditAnnouncer::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! gestureIsStarting && processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        announce();
}

} // namespace vrig
