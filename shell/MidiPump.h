#pragma once
// Hands what the audio thread recorded of MIDI to the message thread, a few
// milliseconds after it arrived. The audio thread may not post a message
// itself (posting locks and allocates), so a thread looks whether anything
// waits and posts for it; one thread serves every instance in the process,
// so a session of many instances wakes no more often than one would. The
// processor may be built and destroyed on any thread.
#include "shell/MidiControl.h"

#include <functional>
#include <memory>

namespace vrig
{

class MidiPump : private juce::AsyncUpdater
{
public:
    // `apply` runs on the message thread whenever `midi` has something.
    MidiPump (const MidiControl& midi, std::function<void()> apply);
    ~MidiPump() override;

    static constexpr int pollMilliseconds = 10;

private:
    class Poller;
    friend class Poller;

    void handleAsyncUpdate() override { apply(); }
    void poll();

    const MidiControl& midi;
    std::function<void()> apply;
    std::shared_ptr<Poller> poller;

    JUCE_DECLARE_NON_COPYABLE (MidiPump)
};

} // namespace vrig
