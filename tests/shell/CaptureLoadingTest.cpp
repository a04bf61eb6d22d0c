// Neural captures in the processor: loading and clearing switch the amp
// source, the state and presets keep the capture's path, bad files change
// nothing, the latency grows only while a capture plays at another rate,
// and a capture that fails is removed, and only that one.
#include "ImpulseTestFiles.h"
#include "neural/RateBridge.h"
#include "support/AllocationGuard.h"
#include "support/CaptureTestFiles.h"
#include "support/MessagePump.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Plays a sine and returns the highest output level over both channels. The phase runs on from
// block to block, so the block edges add no clicks: block 1 starts at sample 256. The buffer is
// refilled each time because processBlock overwrites it.
float processBlocks (RigmontProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.3f * std::sin (0.05f * (float) (b * 256 + i)));
        p.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 256));
    }
    return peak;
}
} // namespace

// Follows the amp source through a load and a clear. The name shown is that of the file, "Plexi
// Crunch", while the "Plexi" inside the file stays in the metadata.
TEST (CaptureLoading, LoadingSwitchesToTheCaptureAndClearingBack)
{
    ScratchFolder dir;
    const auto file = writeCapture (dir / "Plexi Crunch.nam", 48000.0, R"({"name": "Plexi", "loudness": -12})");
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.loadCapture (file), "");
    EXPECT_EQ (valueOf (p, "ampSource"), 1.0f);
    const auto info = p.getCaptureInfo();
    EXPECT_EQ (info.path, file.getFullPathName());
    EXPECT_EQ (info.name, "Plexi Crunch");
    EXPECT_EQ (info.description, "WaveNet nano, 48 kHz");
    EXPECT_EQ (info.metadata.name, "Plexi");
    // A capture at the host's own rate needs no rate bridge, so the latency is the same 23 samples
    // as with no capture loaded.
    EXPECT_EQ (p.getLatencySamples(), 23);
    EXPECT_GT (processBlocks (p, 20), 0.0f);

    p.clearCapture();
    EXPECT_EQ (p.getCapturePath(), "");
    EXPECT_EQ (valueOf (p, "ampSource"), 0.0f);
}

// A failed load must keep the earlier capture and the amp source as they were. One file is cut off
// in the middle of its JSON and the other was never created.
TEST (CaptureLoading, BadFilesChangeNothing)
{
    ScratchFolder dir;
    const auto good = writeCapture (dir / "Good.nam");
    const auto bad = dir / "Bad.nam";
    bad.replaceWithText ("{\"version\": \"0.5.4\", \"architecture\": \"WaveNet\"");
    RigmontProcessor p;
    ASSERT_EQ (p.loadCapture (good), "");
    // Loading the good file has set the source to 1. Setting it back to 0 makes a failed load that
    // still switches the source visible.
    setValue (p, "ampSource", 0.0f);

    for (const auto& file : { bad, dir / "Vanished.nam" })
    {
        const auto message = p.loadCapture (file);
        EXPECT_TRUE (message.contains (file.getFileName())) << message;
        EXPECT_EQ (p.getCapturePath(), good.getFullPathName());
        EXPECT_EQ (valueOf (p, "ampSource"), 0.0f);
    }
}

TEST (CaptureLoading, LatencyGrowsOnlyWhileACaptureOfAnotherRatePlays)
{
    ScratchFolder dir;
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.loadCapture (writeCapture (dir / "Slow.nam", 44100.0)), "");
    // The host runs at 48 kHz and the capture at 44.1 kHz, so the bridge's delay comes on top of
    // the 23 samples.
    const int bridged = 23 + RateBridge::latencyFor (48000.0, 44100.0);
    EXPECT_EQ (p.latencyInUse(), bridged);
    EXPECT_EQ (p.getLatencySamples(), bridged);
    EXPECT_GT (processBlocks (p, 20), 0.0f);

    // The capture stays loaded but no longer plays, so the bridge's share of the latency goes
    // away.
    setValue (p, "ampSource", 0.0f);
    EXPECT_EQ (p.latencyInUse(), 23);
    setValue (p, "ampSource", 1.0f);
    // Now the host runs at the capture's own rate: the capture plays again, yet without a bridge.
    p.prepareToPlay (44100.0, 256);
    EXPECT_EQ (p.getLatencySamples(), 23);
}

TEST (CaptureLoading, TheStateKeepsThePathBesideTheImpulses)
{
    ScratchFolder dir;
    const auto file = writeCapture (dir / "Lead.nam");
    RigmontProcessor p;
    ASSERT_EQ (p.loadCapture (file), "");
    setValue (p, "ampSource", 0.0f); // the state's own value wins over the load's switch
    const auto blob = saveState (p);
    EXPECT_EQ (xmlOf (blob)->getStringAttribute ("capture"), file.getFullPathName());

    RigmontProcessor restored;
    restore (restored, blob);
    EXPECT_EQ (restored.getCapturePath(), file.getFullPathName());
    EXPECT_EQ (valueOf (restored, "ampSource"), 0.0f);
    EXPECT_EQ (restored.takeCaptureMessage(), "");

    // A state from before captures: no attribute, nothing loaded, no message.
    auto old = xmlOf (blob);
    // The processor still holds Lead.nam from the restore above, so this also shows that a state
    // without the attribute clears a loaded capture.
    old->removeAttribute ("capture");
    restore (restored, blobOf (*old));
    EXPECT_EQ (restored.getCapturePath(), "");
    EXPECT_EQ (restored.takeCaptureMessage(), "");
}

TEST (CaptureLoading, AMissingFileAtRestoreFallsBackToTheModelWithAMessageAndIsKept)
{
    ScratchFolder dir;
    const auto file = writeCapture (dir / "Moved.nam");
    RigmontProcessor p;
    ASSERT_EQ (p.loadCapture (file), "");
    const auto blob = saveState (p);
    file.deleteFile();

    RigmontProcessor restored;
    restore (restored, blob);
    EXPECT_EQ (restored.getCapturePath(), "");
    EXPECT_EQ (restored.getUnavailableCapture().path, file.getFullPathName());
    EXPECT_TRUE (restored.takeRestoreMessage().contains ("Not found: Moved.nam (capture)"));
    EXPECT_EQ (restored.takeRestoreMessage(), "");
    EXPECT_EQ (restored.latencyInUse(), 23);
    EXPECT_EQ (xmlOf (saveState (restored))->getStringAttribute ("capture"), file.getFullPathName());

    // One that is there but no capture is kept the same way, with the reason.
    file.replaceWithText ("{ not a capture");
    restore (restored, blob);
    EXPECT_TRUE (restored.getUnavailableCapture().found);
    EXPECT_TRUE (restored.takeRestoreMessage().contains ("Moved.nam")) << "names the file";
    EXPECT_EQ (xmlOf (saveState (restored))->getStringAttribute ("capture"), file.getFullPathName());
}

// The test thread stands in for the audio thread. Capture A has played for four blocks when B is
// loaded, and B's other rate brings a rate bridge into the swap as well.
TEST (CaptureLoading, SwappingCapturesWhilePlayingAllocatesNothingOnTheAudioThread)
{
    ScratchFolder dir;
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.loadCapture (writeCapture (dir / "A.nam")), "");
    processBlocks (p, 4);
    ASSERT_EQ (p.loadCapture (writeCapture (dir / "B.nam", 44100.0)), "");
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Comes after the loads and the buffers, which may use the heap; from here on each allocation
    // or free on this thread counts.
    const AllocationGuard guard;
    for (int b = 0; b < 30; ++b)
        p.processBlock (buffer, midi);
    EXPECT_EQ (guard.heapCalls(), 0);
}

TEST (CaptureLoading, AFailedCaptureIsRemovedButNotOneLoadedAfterIt)
{
    ScratchFolder dir;
    const auto wild = writeScalingCapture (dir / "Wild.nam", 1.0e38f);
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);

    // It fails at once; a 44.1 kHz capture replaces it before the message
    // thread looked, then the host switches the source to the model.
    ASSERT_EQ (p.loadCapture (wild), "");
    processBlocks (p, 2);
    const auto good = writeCapture (dir / "Good.nam", 44100.0);
    ASSERT_EQ (p.loadCapture (good), "");
    processBlocks (p, 2);
    setValue (p, "ampSource", 0.0f);
    // The watch tells the host the model's latency, having handled the
    // failure first: the capture loaded after it stays.
    EXPECT_TRUE (pumpUntil ([&] { return p.getLatencySamples() == 23; }));
    EXPECT_EQ (p.getCapturePath(), good.getFullPathName());
    EXPECT_EQ (p.takeCaptureMessage(), "");

    // Alone, it is removed with a message and the model plays.
    ASSERT_EQ (p.loadCapture (wild), "");
    processBlocks (p, 2);
    EXPECT_TRUE (pumpUntil ([&] { return p.getCapturePath().isEmpty(); }));
    EXPECT_EQ (valueOf (p, "ampSource"), 0.0f);
    EXPECT_EQ (p.takeCaptureMessage(),
               "The capture Wild stopped giving valid output and was removed; the amp model plays");
    EXPECT_EQ (p.getLastCapturePath(), wild.getFullPathName());
}

TEST (CaptureLoading, TheLatencyFollowsTheSourceTheHostSets)
{
    ScratchFolder dir;
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.loadCapture (writeCapture (dir / "Slow.nam", 44100.0)), "");
    const int bridged = 23 + RateBridge::latencyFor (48000.0, 44100.0);
    for (const float source : { 0.0f, 1.0f, 0.0f })
    {
        setValue (p, "ampSource", source);
        const int expected = source > 0.5f ? bridged : 23;
        EXPECT_TRUE (pumpUntil ([&] { return p.getLatencySamples() == expected; })) << source;
        EXPECT_EQ (p.getReportedLatency(), expected);
    }
    // A factory preset puts the source back to the model.
    setValue (p, "ampSource", 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return p.getLatencySamples() == bridged; }));
    p.setCurrentProgram (1);
    EXPECT_TRUE (pumpUntil ([&] { return p.getLatencySamples() == 23; }));
}
