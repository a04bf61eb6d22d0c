#pragma once
// The processor's parameter tree, built and destroyed with the message
// thread held when that happens on another thread. JUCE's tree starts a
// message-thread timer before it adds its parameters and stops it only as it
// goes, and that timer walks every parameter: a processor that a host builds
// or destroys on a thread of its own (an LV2 host on Linux always does, the
// framework running a message thread of its own there) would otherwise have
// the timer read the parameters while they are added or removed, or before
// this thread's writes have reached the message thread.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vrig
{

// Holds the message thread from its construction until letGo(), and again
// from hold() until its destruction: only when there is a message thread and
// this is not it.
class MessageThreadHold
{
public:
    MessageThreadHold() { hold(); }

    void hold();
    void letGo() noexcept { lock.reset(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};

class ParameterState : private MessageThreadHold, public juce::AudioProcessorValueTreeState
{
public:
    ParameterState (juce::AudioProcessor& owner, const juce::Identifier& type, ParameterLayout layout)
        : juce::AudioProcessorValueTreeState (owner, nullptr, type, std::move (layout))
    {
        letGo();
    }

    ~ParameterState() override { hold(); }
};

} // namespace vrig
