// Programs chosen on a host's own thread. JUCE's VST3 wrapper passes the
// host's program parameter straight to the processor, on whatever thread
// the host sets it; the preset it selects rewrites the parameter tree and
// the chain order, which the message thread reads and writes all the time.
// Run under the thread sanitizer too (scripts/test.sh).
#include "support/AllocationGuard.h"
#include "support/MessagePump.h"
#include "support/StateTestSupport.h"
#include "support/StepCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vrig;
using namespace vrig::test;

TEST (HostThreads, AProgramChosenOffTheMessageThreadIsAppliedOnIt)
{
    // The state each program gives when the message thread selects it.
    const auto selectedHere = [] (int program) {
        RigmontProcessor reference;
        reference.setCurrentProgram (program);
        return saveState (reference);
    };

    RigmontProcessor p;
    p.prepareToPlay (48000.0, 128);
    // Indices that name no program are ignored, wherever they come from.
    const int requests[] = { 5, 14, 1000, 0, -3, 9, 15 };
    auto before = saveState (p);
    StepCounter requested, applied;
    long heapCalls = 0;
    std::thread host ([&] {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        for (int i = 0; i < (int) std::size (requests); ++i)
        {
            applied.waitFor (i);
            p.setCurrentProgram (requests[i]);
            // The host plays on while its choice waits for the message thread.
            buffer.clear();
            {
                const AllocationGuard guard;
                p.processBlock (buffer, midi);
                heapCalls += guard.heapCalls();
            }
            requested.advance();
        }
        requested.finish();
    });

    int expected = p.getCurrentProgram();
    for (int i = 0; i < (int) std::size (requests); ++i)
    {
        requested.waitFor (i + 1);
        if (juce::isPositiveAndBelow (requests[i], p.getNumPrograms()))
            expected = requests[i];
        // The choice reads back at once, and nothing of it was applied on
        // the host's thread: the rig changes only when the message thread runs.
        EXPECT_EQ (p.getCurrentProgram(), expected) << requests[i];
        EXPECT_EQ (saveState (p), before) << requests[i];
        const auto target = selectedHere (expected);
        EXPECT_TRUE (pumpUntil ([&] { return saveState (p) == target; })) << requests[i];
        before = target;
        applied.advance();
    }
    applied.finish();
    host.join();
    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (p.getCurrentProgram(), 15);
}

TEST (HostThreads, AStateRestoredAfterwardsSupersedesAWaitingProgram)
{
    // As a validator does: the program parameter moved on its own thread,
    // then the earlier state restored on the message thread at once.
    RigmontProcessor p;
    setValue (p, "ampGain", 7.5f);
    const auto saved = saveState (p);
    std::thread host ([&] { p.setCurrentProgram (7); });
    host.join();
    restore (p, saved);
    for (int i = 0; i < 5; ++i) // time for the watch to look, more than once
        pumpMessages();
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (saveState (p), saved);
}
