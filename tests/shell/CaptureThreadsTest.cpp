// Captures against the threads a real host brings: preparation at another
// rate or block size on the host's own audio thread while the message
// thread loads, steps and clears captures, switches the source, picks
// factory presets and polls what the editor shows; processors built and
// destroyed off the message thread while the watch's calls are on their
// way; and one watching thread for every instance. Run under the address
// and thread sanitizers too (scripts/test.sh).
#include "ImpulseTestFiles.h"
#include "shell/AudioSideWatch.h"
#include "support/AllocationGuard.h"
#include "support/CaptureTestFiles.h"
#include "support/MessagePump.h"
#include "support/StateTestSupport.h"
#include "support/StepCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace vrig;
using namespace vrig::test;

namespace
{
void fillSine (juce::AudioBuffer<float>& buffer, int block)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.3f * std::sin (0.05f * (float) (block * buffer.getNumSamples() + i)));
}

// Threads of this process the system lists under the watch's name; -1
// where the system lists none (not Linux). Wine shows a Windows program the
// host's /proc, but without its threads' names, so the build's system
// decides, not the folder.
int watchThreads()
{
    const juce::File tasks ("/proc/self/task");
    const bool onLinux = (juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Linux) != 0;
    if (! onLinux || ! tasks.isDirectory())
        return -1;
    int count = 0;
    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        count += task.getChildFile ("comm").loadFileAsString().trim() == AudioSideWatch::threadName ? 1 : 0;
    return count;
}

// Waits on this thread, while another runs the message loop, until the
// condition holds or a time only a broken build reaches has passed.
bool eventually (const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 15000;
    while (! condition() && juce::Time::getMillisecondCounter() <= giveUp)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    return condition();
}
} // namespace

TEST (CaptureThreads, HostPreparesOnItsAudioThreadWhileTheMessageThreadLoads)
{
    ScratchFolder dir;
    const juce::File captures[] = { writeCapture (dir / "A.nam"), writeCapture (dir / "B.nam", 44100.0),
                                    writeCapture (dir / "C.nam", 96000.0, R"({"name": "Cee", "gear_make": "X"})"),
                                    writeScalingCapture (dir / "D Wild.nam", 1.0e38f) };
    const auto broken = dir / "E Broken.nam";
    broken.replaceWithText ("{\"version\": \"0.5.4\"");
    const auto impulse = writeMono (dir / "ir.wav", std::vector<float> (2400, 0.01f), 44100.0);

    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.loadCapture (captures[1]), "");
    const auto savedWithCapture = saveState (p);

    // The host's audio thread: re-prepared now and then at another rate or
    // block size (as a host does when a plug-in is switched back on), and
    // playing in between with the allocation guard armed. The two threads
    // keep pace by counts: a round of the host for every three operations
    // of the message thread, neither more than a round ahead.
    constexpr int rounds = 18, operationsPerRound = 3;
    StepCounter roundsDone, operationsDone;
    long heapCalls = 0;
    int nonFinite = 0;
    std::thread host ([&] {
        const std::pair<double, int> setups[] = { { 44100.0, 512 }, { 96000.0, 64 },  { 48000.0, 1024 },
                                                  { 44100.0, 128 }, { 88200.0, 333 }, { 48000.0, 256 } };
        juce::MidiBuffer midi;
        for (int round = 0; round < rounds; ++round)
        {
            operationsDone.waitFor ((round - 1) * operationsPerRound);
            const auto [rate, block] = setups[(size_t) round % std::size (setups)];
            p.prepareToPlay (rate, block);
            juce::AudioBuffer<float> buffer (2, block);
            for (int b = 0; b < 12; ++b)
            {
                fillSine (buffer, b);
                {
                    const AllocationGuard guard;
                    p.processBlock (buffer, midi);
                    heapCalls += guard.heapCalls();
                }
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < block; ++i)
                        nonFinite += std::isfinite (buffer.getSample (ch, i)) ? 0 : 1;
            }
            roundsDone.advance();
        }
        roundsDone.finish();
    });

    // The message thread meanwhile: every way a capture comes and goes, the
    // editor's polling, and the watch's calls delivered.
    std::vector<float> tap (TapFifo::capacity);
    for (int step = 0; step < rounds * operationsPerRound; ++step)
    {
        roundsDone.waitFor (step / operationsPerRound - 1);
        switch (step % 8)
        {
            case 0:
            case 1:
            case 2: p.loadCapture (captures[(size_t) (step / 8 + step) % std::size (captures)]); break;
            case 3: p.loadCapture (broken); break;
            case 4: setValue (p, "ampSource", step % 16 == 4 ? 0.0f : 1.0f); break;
            case 5: p.setCurrentProgram (step % 3); break;
            case 6: step % 16 == 6 ? p.clearCapture() : (void) p.loadImpulseFile (0, impulse); break;
            default: p.restoreState (savedWithCapture.getData(), (int) savedWithCapture.getSize()); break;
        }
        for (int poll = 0; poll < 4; ++poll)
        {
            const auto info = p.getCaptureInfo();
            EXPECT_EQ (info.path.isEmpty(), info.name.isEmpty());
            p.getReportedLatency();
            p.takeCaptureMessage();
            p.getCabResponse();
            p.getImpulseName (0);
            p.getLastCapturePath();
            p.getInputTap().pull (tap.data(), TapFifo::capacity);
            p.getOutputTap().pull (tap.data(), TapFifo::capacity);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
        operationsDone.advance();
    }
    operationsDone.finish();
    host.join();

    EXPECT_EQ (heapCalls, 0);
    EXPECT_EQ (nonFinite, 0);

    // Whatever came last, the processor is in one piece: a capture loads
    // and plays at the rate it was last prepared for.
    ASSERT_EQ (p.loadCapture (captures[2]), "");
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        fillSine (buffer, b);
        p.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 256));
    }
    EXPECT_GT (peak, 0.0f);
    EXPECT_EQ (p.getCaptureInfo().name, "C");
}

TEST (CaptureThreads, ProcessorsBuiltOffTheMessageThreadAreLookedAfter)
{
    // Each processor, built and destroyed on a thread of its own, has its
    // failed capture removed by the message thread, and goes while the
    // watch's next call (a latency to tell) may still be on its way.
    ScratchFolder dir;
    const auto wild = writeScalingCapture (dir / "Wild.nam", 1.0e38f);
    const auto slow = writeCapture (dir / "Slow.nam", 44100.0);
    std::atomic<int> running { 3 }, removed { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&] {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;
            for (int n = 0; n < 4; ++n)
            {
                auto p = std::make_unique<RigmontProcessor>();
                p->prepareToPlay (48000.0, 128);
                p->loadCapture (wild);
                fillSine (buffer, n);
                p->processBlock (buffer, midi);
                removed += eventually ([&] { return p->getCapturePath().isEmpty(); }) ? 1 : 0;
                p->loadCapture (slow);
                setValue (*p, "ampSource", 0.0f);
            }
            --running;
        });
    while (running > 0) // the threads' work is fixed, and so is each wait of theirs
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    for (auto& thread : threads)
        thread.join();
    pumpMessages();
    EXPECT_EQ (removed.load(), 12);
}

TEST (CaptureThreads, TheMessageThreadSeesTheParametersOfAProcessorBuiltOffIt)
{
    // The host's thread builds the processor and then does nothing the
    // message thread could learn from, until the message thread has used the
    // parameters and the tree's own timer there has written the new value
    // into the state; then the host's thread destroys it while the message
    // thread runs on.
    std::atomic<RigmontProcessor*> built { nullptr };
    std::atomic<bool> gone { false };
    juce::WaitableEvent mayGo;
    std::thread host ([&] {
        auto p = std::make_unique<RigmontProcessor>();
        // Relaxed on purpose: handing the pointer over orders nothing.
        built.store (p.get(), std::memory_order_relaxed);
        mayGo.wait();
        p.reset();
        gone.store (true, std::memory_order_relaxed);
    });
    const bool wasBuilt = pumpUntil ([&] { return built.load (std::memory_order_relaxed) != nullptr; });
    if (wasBuilt)
    {
        auto& p = *built.load (std::memory_order_relaxed);
        setValue (p, "ampGain", 7.5f);
        const auto saved = [&] {
            return (float) p.getParameterState().state.getChildWithProperty ("id", "ampGain").getProperty ("value");
        };
        EXPECT_TRUE (pumpUntil ([&] { return saved() == 7.5f; }));
    }
    mayGo.signal();
    EXPECT_TRUE (pumpUntil ([&] { return gone.load (std::memory_order_relaxed); }));
    host.join();
    EXPECT_TRUE (wasBuilt);
}

TEST (CaptureThreads, AWatchIsNeverCalledOnceItIsGone)
{
    // Watches that always have news, destroyed on their own threads right
    // after a call, while the next one is likely queued.
    struct Watched
    {
        std::atomic<bool> gone { false };
        std::atomic<int> calls { 0 }, callsWhenGone { 0 };
        juce::WaitableEvent called;
    };
    std::vector<std::unique_ptr<Watched>> watched;
    for (int i = 0; i < 12; ++i)
        watched.push_back (std::make_unique<Watched>());
    std::atomic<int> running { 3 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&, t] {
            for (int i = 4 * t; i < 4 * t + 4; ++i)
            {
                auto& w = *watched[(size_t) i];
                auto watch = std::make_unique<AudioSideWatch> ([] { return true; },
                                                               [&w] {
                                                                   w.callsWhenGone += w.gone ? 1 : 0;
                                                                   ++w.calls;
                                                                   w.called.signal();
                                                               });
                w.called.wait (10000);
                watch.reset();
                w.gone = true;
            }
            --running;
        });
    while (running > 0) // the threads' work is fixed, and so is each wait of theirs
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    for (auto& thread : threads)
        thread.join();
    // Whatever the watch had queued arrives now and must find nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    for (const auto& w : watched)
    {
        EXPECT_GE (w->calls.load(), 1);
        EXPECT_EQ (w->callsWhenGone.load(), 0);
    }
}

TEST (CaptureThreads, OneWatchingThreadServesEveryInstance)
{
    // A thread names itself once it runs, and leaves the list once it is
    // gone: the count is looked at until it settles.
    const auto settlesAt = [] (int expected) {
        eventually ([&] { return watchThreads() == expected; });
        return watchThreads();
    };
    if (watchThreads() < 0)
        GTEST_SKIP() << "the system does not list threads by name";
    EXPECT_EQ (settlesAt (0), 0);
    {
        std::vector<std::unique_ptr<RigmontProcessor>> instances;
        for (int i = 0; i < 16; ++i)
            instances.push_back (std::make_unique<RigmontProcessor>());
        EXPECT_EQ (settlesAt (1), 1);
        EXPECT_EQ (watchThreads(), 1);
    }
    EXPECT_EQ (settlesAt (0), 0);
}
