#include "shell/AudioSideWatch.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace vrig
{

// One watch as the watching thread and the message thread see it; a call
// queued on the message thread keeps it alive after the watch is gone.
struct AudioSideWatch::Link
{
    juce::CriticalSection lock; // held for every call, and to detach
    std::function<bool()> hasNews;
    std::function<void()> handleNews;
    bool attached = true;               // guarded by lock
    std::atomic<bool> queued { false }; // a call waits on the message thread

    void deliver()
    {
        const juce::ScopedLock scope (lock);
        queued = false;
        if (attached)
            handleNews();
    }

    void look (const std::shared_ptr<Link>& self)
    {
        if (queued.load())
            return;
        {
            const juce::ScopedLock scope (lock);
            if (! attached || ! hasNews())
                return;
            queued = true;
        }
        if (! juce::MessageManager::callAsync ([self] { self->deliver(); }))
            queued = false; // no message thread: looked at again next time
    }
};

// The process's watching thread, alive while any watch is: shared through a
// reference-counted pointer, so the last watch to go stops it.
class AudioSideWatch::Watcher : private juce::Thread
{
public:
    Watcher() : juce::Thread (AudioSideWatch::threadName) { startThread(); }
    ~Watcher() override { stopThread (2000); }

    void add (std::shared_ptr<Link> link)
    {
        const juce::ScopedLock scope (lock);
        links.push_back (std::move (link));
    }

    void remove (const std::shared_ptr<Link>& link)
    {
        const juce::ScopedLock scope (lock);
        links.erase (std::remove (links.begin(), links.end(), link), links.end());
    }

private:
    void run() override
    {
        std::vector<std::shared_ptr<Link>> watched;
        while (! threadShouldExit())
        {
            wait (intervalMilliseconds);
            {
                const juce::ScopedLock scope (lock);
                watched = links;
            }
            for (const auto& link : watched)
                link->look (link);
            watched.clear();
        }
    }

    juce::CriticalSection lock;
    std::vector<std::shared_ptr<Link>> links; // guarded by lock
};

struct AudioSideWatch::Registration
{
    juce::SharedResourcePointer<Watcher> watcher;
    std::shared_ptr<Link> link = std::make_shared<Link>();
};

AudioSideWatch::AudioSideWatch (std::function<bool()> hasNews, std::function<void()> handleNews)
    : registration (std::make_unique<Registration>())
{
    auto& link = *registration->link;
    link.hasNews = std::move (hasNews);
    link.handleNews = std::move (handleNews);
    registration->watcher->add (registration->link);
}

AudioSideWatch::~AudioSideWatch()
{
    registration->watcher->remove (registration->link);
    {
        // Waits for a call in progress; one still queued finds nothing to do.
        const juce::ScopedLock scope (registration->link->lock);
        registration->link->attached = false;
        registration->link->hasNews = nullptr;
        registration->link->handleNews = nullptr;
    }
    registration.reset();
}

} // namespace vrig
