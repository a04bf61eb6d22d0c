// How the saved state and the preset files reach the impulse slots.
#include "shell/RigmontProcessor.h"

namespace vrig
{

juce::String RigmontProcessor::impulsePathForState (int slot)
{
    const juce::ScopedLock lock (impulseLock);
    return standInImpulsePaths[(size_t) slot];
}

// Forgets the slot's file but leaves its source parameters alone: a slot set
// to "IR File" without a file falls back to the built-in microphone.
void RigmontProcessor::clearImpulseForState (int slot)
{
    const juce::ScopedLock lock (impulseLock);
    standInImpulsePaths[(size_t) slot] = {};
}

void RigmontProcessor::loadImpulseForState (int slot, const juce::File& file)
{
    {
        const juce::ScopedLock lock (impulseLock);
        standInImpulsePaths[(size_t) slot] = file.getFullPathName();
    }
    auto* source = parameters.getParameter (slot == 0 ? "micASource" : "micBSource");
    source->setValueNotifyingHost (1.0f);
    if (slot == 1)
        parameters.getParameter ("micBOn")->setValueNotifyingHost (1.0f);
}

} // namespace vrig
