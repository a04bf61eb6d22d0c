/*
 * Checks the reverb by sending clicks and noise through it and reading back both the sound and its
 * tuning count. The tests start from settings with the wet signal fully up and ducking off,
 * prepare a stage with them, then run buffers through it in place. New settings arrive through
 * update, and a run follows before the count is read again, so a retune is counted whichever of
 * the two calls does it.
 */
#include "support/StereoBuffers.h"
#include "effects/ReverbStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace vrig;
using namespace vrig::test;

namespace
{
// The predelay of 1 ms set here is the 48 samples the early reflection test adds at 48 kHz, so the
// two numbers have to change together.
EngineSettings wetReverb (int type)
{
    EngineSettings s;
    s.revOn = true;
    s.revType = type;
    s.revPredelay = 1.0f;
    s.revDuck = 0.0f;
    s.revMix = 1.0f;
    return s;
}

// Wet left and right after a click at sample 0.
Stereo clickResponse (const EngineSettings& s, size_t n)
{
    ReverbStage reverb;
    prepareStage (reverb, s);
    Stereo x (n);
    x.left[0] = x.right[0] = 1.0f;
    runBlocks (reverb, x);
    // The stage works in place and adds its wet signal to the dry, so the click itself is still in
    // sample 0. With it cleared, what remains is wet alone.
    x.left[0] = x.right[0] = 0.0f;
    return x;
}
} // namespace

TEST (ReverbStage, EarlyReflectionsComeBeforeTheNetworkExceptOnThePlate)
{
    // The network's first line answers after the predelay plus its length;
    // anything earlier is early reflections.
    struct Case
    {
        int type;
        bool reflects;
    };
    const Case cases[] = { { 0, false }, { 1, true }, { 2, true }, { 3, true } };
    for (const auto& c : cases)
    {
        const EngineSettings s = wetReverb (c.type);
        ReverbStage probe;
        prepareStage (probe, s);
        const size_t network = 48 + (size_t) probe.tuning().lengths[0];

        // The ten extra samples let the network start, but the sum below stops just before it.
        const Stereo x = clickResponse (s, network + 10);
        const double early = energy (x.left, 0, network) + energy (x.right, 0, network);
        if (c.reflects)
            EXPECT_GT (early, 1e-6) << "type " << c.type;
        else
            EXPECT_EQ (early, 0.0) << "type " << c.type;
    }
}

TEST (ReverbStage, DecayBelowATenthOfASecondActsAsATenth)
{
    auto tail = [] (float decay) {
        EngineSettings s = wetReverb (2);
        s.revDecay = decay;
        return clickResponse (s, 24000).left;
    };
    EXPECT_EQ (tail (0.02f), tail (0.1f));
    // Rules out a decay setting that is ignored altogether, which would pass the comparison above.
    EXPECT_NE (tail (0.2f), tail (0.1f));
}

TEST (ReverbStage, OnlyTheNetworkSettingsRetuneIt)
{
    struct Case
    {
        const char* name;
        std::function<void (EngineSettings&)> change;
        bool retunes;
    };
    const Case cases[] = {
        { "type", [] (EngineSettings& s) { s.revType = 3; }, true },
        { "decay", [] (EngineSettings& s) { s.revDecay = 3.0f; }, true },
        { "size", [] (EngineSettings& s) { s.revSize = 0.9f; }, true },
        { "damping", [] (EngineSettings& s) { s.revDamp = 0.1f; }, true },
        { "low cut", [] (EngineSettings& s) { s.revLowCut = 500.0f; }, true },
        { "mix", [] (EngineSettings& s) { s.revMix = 0.5f; }, false },
        { "width", [] (EngineSettings& s) { s.revWidth = 0.2f; }, false },
        { "ducking", [] (EngineSettings& s) { s.revDuck = 0.9f; }, false },
        { "predelay", [] (EngineSettings& s) { s.revPredelay = 80.0f; }, false },
    };
    for (const auto& c : cases)
    {
        EngineSettings s = wetReverb (1);
        ReverbStage reverb;
        prepareStage (reverb, s);
        Stereo x (256);
        runBlocks (reverb, x);
        // Read after a first run, so the tuning done while preparing is not counted.
        const int before = reverb.tuningCount();

        reverb.update (s); // unchanged settings never retune
        c.change (s);
        reverb.update (s);
        runBlocks (reverb, x);
        // The same settings a second time: a total of 1 shows that the change retuned once and not
        // again.
        reverb.update (s);
        runBlocks (reverb, x);
        EXPECT_EQ (reverb.tuningCount() - before, c.retunes ? 1 : 0) << c.name;
    }
}

TEST (ReverbStage, NanSettingsRetuneWithoutPoisoningTheNetwork)
{
    EngineSettings s = wetReverb (1);
    ReverbStage reverb;
    prepareStage (reverb, s);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    s.revDecay = s.revSize = s.revDamp = s.revLowCut = nan;
    reverb.update (s);

    Stereo x = stereoNoise (9600, 0.5f);
    runBlocks (reverb, x);
    double wet = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (x.left[i]) && std::isfinite (x.right[i])) << i;
        wet += std::fabs (x.left[i]);
    }
    EXPECT_GT (wet, 0.0);

    // Taken after the first NaN update has been run, so the expected rise of 1 belongs to the next
    // update alone.
    const int before = reverb.tuningCount();
    reverb.update (s); // a NaN never equals itself: every update retunes
    runBlocks (reverb, x);
    EXPECT_EQ (reverb.tuningCount(), before + 1);
}
