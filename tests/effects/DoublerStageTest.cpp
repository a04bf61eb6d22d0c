/*
 * Compares the doubler with a model simple enough to write out by hand. With detune and drift at
 * zero each voice has a fixed delay, so noise through the stage, less the dry input, must equal
 * the delayed mono sum after a low-pass and a fixed gain. Full width puts one voice on each side,
 * which lets them be checked separately.
 */
#include "support/StereoBuffers.h"
#include "effects/DoublerStage.h"
#include "engine/Filters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;
using namespace vrig::test;

TEST (DoublerStage, UndetunedStillVoiceIsAPlainLowPassedDelay)
{
    EngineSettings s;
    s.dblOn = true;
    s.dblAmount = 1.0f;
    s.dblDetune = 0.0f;
    s.dblDrift = 0.0f;
    s.dblDelay = 20.0f;
    s.dblWidth = 1.0f; // voice 1 hard left, voice 2 hard right
    DoublerStage doubler;
    prepareStage (doubler, s);

    // Voice 1: 20 ms + half the 24 ms window + 1 sample; voice 2: 1.35 x 20 ms + the same.
    const size_t window = (size_t) doubler.windowSamples();
    ASSERT_EQ (window, 1152u);
    const size_t delays[2] = { 960 + window / 2 + 1, 1296 + window / 2 + 1 };

    Stereo in = stereoNoise (8192, 0.5f);
    Stereo out = in;
    runBlocks (doubler, out);

    Biquad reference[2];
    for (auto& f : reference)
        designLowPass (f, testRate, 9000.0, 0.6);
    const float panned = 0.85f; // cos 0 on the left, sin(pi/2) on the right
    for (size_t i = 0; i < in.size(); ++i)
    {
        float expected[2];
        for (int v = 0; v < 2; ++v)
        {
            const size_t d = delays[v];
            // The delays work out to 1537 and 1873 samples. Until then the voice reads silence,
            // but the filter still runs on every sample so that its state stays in step.
            const float u = i >= d ? 0.5f * (in.left[i - d] + in.right[i - d]) : 0.0f;
            expected[v] = panned * (float) reference[v].process ((double) u);
        }
        ASSERT_NEAR (out.left[i] - in.left[i], expected[0], 2e-6f) << i;
        ASSERT_NEAR (out.right[i] - in.right[i], expected[1], 2e-6f) << i;
    }
}
