/*
 * Watches the MIDI queues of all registered pumps from one shared thread. Each pass polls every
 * pump, and one with waiting requests triggers its async update, which moves the work to the
 * message thread. Pumps register when built and leave when destroyed.
 */
#include "shell/MidiPump.h"

#include <mutex>
#include <vector>

namespace vrig
{

// The one thread, alive while any instance is.
class MidiPump::Poller : public juce::Thread
{
public:
    Poller() : juce::Thread ("Velmor-Rigmont MIDI") {}
    ~Poller() override { stopThread (2000); }

    static std::shared_ptr<Poller> shared()
    {
        static std::mutex creation;
        static std::weak_ptr<Poller> current;
        const std::lock_guard<std::mutex> scope (creation);
        // Only a weak reference is kept here, so the thread belongs to the pumps and stops when
        // the last one lets go.
        auto poller = current.lock();
        if (poller == nullptr)
        {
            poller = std::make_shared<Poller>();
            current = poller;
            poller->startThread();
        }
        return poller;
    }

    void add (MidiPump& pump)
    {
        const juce::ScopedLock scope (lock);
        pumps.push_back (&pump);
    }
    // Once this returns the thread no longer looks at the pump.
    void remove (MidiPump& pump)
    {
        const juce::ScopedLock scope (lock);
        pumps.erase (std::remove (pumps.begin(), pumps.end(), &pump), pumps.end());
    }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            {
                const juce::ScopedLock scope (lock);
                // The lock is held for the whole pass, so remove waits until no poll is running.
                for (auto* pump : pumps)
                    pump->poll();
            }
            wait (pollMilliseconds);
        }
    }

    juce::CriticalSection lock; // never taken by an audio thread
    std::vector<MidiPump*> pumps;
};

MidiPump::MidiPump (const MidiControl& m, std::function<void()> applyRequests)
    : midi (m), apply (std::move (applyRequests)), poller (Poller::shared())
{
    poller->add (*this);
}

MidiPump::~MidiPump()
{
    // Leave the poller before cancelling: a poll after the cancel could trigger a new update on a
    // pump being destroyed.
    poller->remove (*this);
    cancelPendingUpdate();
}

void MidiPump::poll()
{
    if (midi.hasPending())
        triggerAsyncUpdate();
}

} // namespace vrig
