#pragma once
// Carries what a processor's audio side leaves for the message thread (a
// capture that failed, a latency that moved with the amp source, MIDI
// received) without a thread per instance: one thread for the whole process
// looks at every watched processor every few milliseconds (a program change
// from a footswitch is heard at once) and, for each one with news, asks the
// message thread to handle it, once until it has.
//
// A processor may be built and destroyed on any thread. Once the watch's
// destructor returns, its functions are never called again: it waits for a
// call already running on the message thread, and a call still queued
// there finds the watch gone and does nothing.
#include <functional>
#include <memory>

namespace vrig
{

class AudioSideWatch
{
public:
    // hasNews runs on the watching thread: lock-free and quick.
    // handleNews runs on the message thread.
    AudioSideWatch (std::function<bool()> hasNews, std::function<void()> handleNews);
    ~AudioSideWatch();
    AudioSideWatch (const AudioSideWatch&) = delete;
    AudioSideWatch& operator= (const AudioSideWatch&) = delete;

    // The watching thread's name, as the system lists it.
    static constexpr const char* threadName = "Rigmont watch";
    static constexpr int intervalMilliseconds = 10;

private:
    struct Link;
    class Watcher;
    struct Registration;
    std::unique_ptr<Registration> registration;
};

} // namespace vrig
