/*
 * Reports editor changes to the host as changed non-parameter state, parameter edits only under
 * the LV2 wrapper.
 */
#include "shell/EditAnnouncer.h"

namespace vrig
{

void EditAnnouncer::announce()
{
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void EditAnnouncer::announceParameterEdit()
{
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        announce();
}

} // namespace vrig
