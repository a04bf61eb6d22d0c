#pragma once
// Tells the host every parameter's value again, shortly afterwards on the
// message thread.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

// Sends the host every parameter's current value, changed or not.
inline void announceEveryParameter (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// A host that selects a program through its program parameter never hears
// of the values the program sets: the plug-in wrapper ignores parameter
// changes made while it is handing a host's change over. Announced again
// from outside that call, they reach the host, which then shows and saves
// what the rig really holds.
class ParameterAnnouncer : private juce::AsyncUpdater
{
public:
    explicit ParameterAnnouncer (juce::AudioProcessor& p) : processor (p) {}
    ~ParameterAnnouncer() override { cancelPendingUpdate(); }

    void announceSoon() { triggerAsyncUpdate(); }

private:
    void handleAsyncUpdate() override { announceEveryParameter (processor); }

    juce::AudioProcessor& processor;
};

} // namespace vrig
