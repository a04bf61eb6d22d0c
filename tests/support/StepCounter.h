#pragma once
// How far one thread of a test has got, in steps, for the test's other
// threads to keep pace with. A thread that runs alongside waits for another
// thread's step instead of spinning for a time, so every thread's work is a
// fixed count on any machine, fast or slow, and the threads still overlap.
#include <condition_variable>
#include <mutex>

namespace vrig::test
{

class StepCounter
{
public:
    // One more step done.
    void advance()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++steps;
        }
        changed.notify_all();
    }

    // No more steps will come: every wait returns at once from now on.
    void finish()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        changed.notify_all();
    }

    // Blocks until at least `step` steps are done (or the counter finished).
    void waitFor (long step) const
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [&] { return finished || steps >= step; });
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    long steps = 0;
    bool finished = false;
};

} // namespace vrig::test
