// Capture Size in the processor: a host sweeping it while a capture plays
// hears the sizes change but never a click, and nothing allocates; a saved
// state plays its size from the first sample; a state from before the
// parameter plays the full capture.
#include "ImpulseTestFiles.h"
#include "support/AllocationGuard.h"
#include "support/CaptureTestFiles.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vrig;
using namespace vrig::test;

namespace
{
constexpr int block = 128;

// The rig as plain as it gets around the capture: no cabinet and no
// limiter, so the output is the capture's, delayed by the oversampler.
void prepareBare (RigmontProcessor& p)
{
    setValue (p, "cabOn", 0.0f);
    setValue (p, "limOn", 0.0f);
    p.prepareToPlay (48000.0, block);
}

struct Played
{
    std::vector<float> left;
    long heapCalls = 0;
};

// Blocks of a 100 Hz sine; before each, the host sets the size (in %)
// that `sizeAt` gives for the block, as automation does between blocks.
Played play (RigmontProcessor& p, int blocks, const std::function<float (int)>& sizeAt = {})
{
    Played played;
    played.left.reserve ((size_t) (blocks * block));
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        if (sizeAt)
            setValue (p, "ampCaptureSize", sizeAt (b));
        for (int i = 0; i < block; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (
                    ch, i, 0.25f * (float) std::sin (2.0 * 3.14159265358979 * 100.0 * (b * block + i) / 48000.0));
        {
            const AllocationGuard guard;
            p.processBlock (buffer, midi);
            played.heapCalls += guard.heapCalls();
        }
        played.left.insert (played.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return played;
}

float largestJump (const std::vector<float>& x)
{
    float jump = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        jump = std::max (jump, std::fabs (x[i] - x[i - 1]));
    return jump;
}

float peakOf (const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max (peak, std::fabs (v));
    return peak;
}
} // namespace

TEST (CaptureSize, AHostSweepingItWhileACapturePlaysHearsStepsButNoClick)
{
    // Gain -1 below 50 %, +1 above: a cut between them would jump by twice
    // the signal; a 40 ms fade moves it by 1/1920 of that a sample.
    ScratchFolder dir;
    const auto file = writeTwoSizeCapture (dir / "Flip.nam", scalingBlueprint (-1.0f), scalingBlueprint (1.0f));
    RigmontProcessor steady, swept;
    for (auto* p : { &steady, &swept })
    {
        prepareBare (*p);
        ASSERT_EQ (p->loadCapture (file), "");
    }
    const int blocks = 400;
    const auto full = play (steady, blocks);
    // Down from 100 % to 0 and back over 200 blocks, then across 50 % every
    // third block, faster than a fade lasts, then at 0.
    const auto sweep = play (swept, blocks, [] (int b) {
        if (b < 200)
            return std::abs (100.0f - (float) b);
        return b < 300 ? (float) ((b / 3) % 2) * 100.0f : 0.0f;
    });

    EXPECT_EQ (sweep.heapCalls, 0);
    EXPECT_EQ (full.heapCalls, 0);
    const float natural = largestJump (full.left), peak = peakOf (full.left);
    ASSERT_GT (peak, 0.1f);
    EXPECT_LE (largestJump (sweep.left), natural + 2.0f * peak / 1920.0f + 1.0e-6f);
    // The steps are heard: around 0 % the small size plays, as it does at the end.
    for (const int at : { 100 * block, 399 * block })
        EXPECT_NEAR (sweep.left[(size_t) at], -full.left[(size_t) at], 1.0e-6f) << at;
    EXPECT_NEAR (sweep.left[(size_t) (20 * block)], full.left[(size_t) (20 * block)], 1.0e-6f);
}

TEST (CaptureSize, ARestoredStatePlaysItsSizeFromTheFirstSample)
{
    // Restored before or after the host prepares, a state saved at 0 %
    // plays the small size from the start: exactly what a processor with
    // only that submodel loaded plays, with no detour through the full one.
    ScratchFolder dir;
    const auto sized = writeTwoSizeCapture (dir / "Flip.nam", scalingBlueprint (-1.0f), scalingBlueprint (1.0f));
    const auto small = writeScalingCapture (dir / "Small.nam", -1.0f);
    juce::MemoryBlock blob;
    {
        RigmontProcessor saving;
        setValue (saving, "cabOn", 0.0f);
        setValue (saving, "limOn", 0.0f);
        ASSERT_EQ (saving.loadCapture (sized), "");
        setValue (saving, "ampCaptureSize", 0.0f);
        blob = saveState (saving);
    }
    for (const bool restoreFirst : { true, false })
    {
        SCOPED_TRACE (restoreFirst ? "restored, then prepared" : "prepared, then restored");
        RigmontProcessor p, alone;
        if (restoreFirst)
        {
            restore (p, blob);
            ASSERT_EQ (alone.loadCapture (small), "");
        }
        prepareBare (p);
        prepareBare (alone);
        if (! restoreFirst)
        {
            restore (p, blob);
            ASSERT_EQ (alone.loadCapture (small), "");
        }
        ASSERT_EQ (p.getCapturePath(), sized.getFullPathName());
        EXPECT_EQ (valueOf (p, "ampCaptureSize"), 0.0f);
        EXPECT_EQ (play (p, 40).left, play (alone, 40).left);
    }
}

TEST (CaptureSize, AStateOrPresetThatDoesNotNameItPlaysTheFullCapture)
{
    // Saved by a build without Capture Size, it sounded as the full capture:
    // the current size does not carry over. Named, its value wins.
    ScratchFolder dir;
    RigmontProcessor p;
    setValue (p, "ampCaptureSize", 20.0f);
    const auto blob = saveState (p);
    auto old = xmlOf (blob);
    old->removeChildElement (old->getChildByAttribute ("id", "ampCaptureSize"), true);

    setValue (p, "ampCaptureSize", 0.0f);
    restore (p, blobOf (*old));
    EXPECT_EQ (valueOf (p, "ampCaptureSize"), 100.0f);
    restore (p, blob);
    EXPECT_EQ (valueOf (p, "ampCaptureSize"), 20.0f);

    const auto preset = dir / "Old.vrig";
    ASSERT_TRUE (old->writeTo (preset));
    setValue (p, "ampCaptureSize", 0.0f);
    ASSERT_TRUE (p.loadUserPreset (preset));
    EXPECT_EQ (valueOf (p, "ampCaptureSize"), 100.0f);
}
