#pragma once
// Tells the host that the player changed the plug-in's state, so that it
// marks its project modified and asks before a close would lose the change.
#include <juce_audio_processors/juce_audio_processors.h>

namespace vrig
{

class EditAnnouncer
{
public:
    explicit EditAnnouncer (juce::AudioProcessor& p) : processor (p) {}

    // A change the host cannot see as a parameter: the pedal order, an
    // impulse file, a preset loaded or saved. Message thread.
    void announce();

    // An edit gesture in the editor that moved its parameter has ended (the
    // edit history sees every one). Hosts hear the edit as a parameter
    // change, except through JUCE's LV2 wrapper, which passes it on only as
    // a patch:Set message that some hosts ignore (Ardour 7 neither shows it
    // nor marks the session modified): there it is announced as a change of
    // state as well. Message thread.
    void announceParameterEdit();

private:
    juce::AudioProcessor& processor;
};

} // namespace vrig
