#pragma once
// Tells the host that the player changed the plug-in's state, so that it
// marks its project modified and asks before a close would lose the change.
#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vrig
{

class EditAnnouncer : private juce::AudioProcessorParameter::Listener
{
public:
    explicit EditAnnouncer (juce::AudioProcessor& processor);
    ~EditAnnouncer() override;

    // A change the host cannot see as a parameter: the pedal order, an
    // impulse file, a preset loaded or saved. Message thread.
    void announce();

private:
    // Hosts hear the player's parameter edits as parameter changes, except
    // through JUCE's LV2 wrapper, which passes them on only as patch:Set
    // messages that some hosts ignore (Ardour 7 neither shows them nor marks
    // the session modified). There the end of each edit gesture that moved
    // its parameter (only the editor makes gestures; a click on a knob makes
    // one that moves nothing) is announced as a change of state as well.
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void parameterValueChanged (int, float) override {}

    juce::AudioProcessor& processor;
    // Each parameter's value when its last gesture began.
    std::vector<float> valueAtGestureStart;
};

} // namespace vrig
