/*
 * Drives a noise gate with sines and silence and checks when it changes state, how long it holds,
 * how fast its gain falls and what switching it off does. SampleGate prepares the gate before
 * handing it its settings, then feeds it whole signals or single samples and keeps the last gain
 * written. Feeding one sample at a time is what lets the tests tie a change of state to an exact
 * sample.
 */
#include "engine/Levels.h"
#include "engine/NoiseGate.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
EngineSettings gateSettings (float thresholdDb, float releaseMs)
{
    EngineSettings s;
    s.gateOn = true;
    s.gateThreshold = thresholdDb;
    s.gateRelease = releaseMs;
    return s;
}

struct SampleGate
{
    NoiseGate gate;
    float lastGain = 1.0f;

    SampleGate (double fs, const EngineSettings& s)
    {
        gate.prepare (fs);
        gate.update (s);
    }

    void feed (const std::vector<float>& x)
    {
        std::vector<float> g (x.size());
        gate.process (x.data(), g.data(), (int) x.size());
        if (! g.empty())
            lastGain = g.back();
    }

    float step (float x)
    {
        gate.process (&x, &lastGain, 1);
        return lastGain;
    }
};
} // namespace

struct HoldCase
{
    double sampleRate;
    int holdSamples;
};

class GateHold : public ::testing::TestWithParam<HoldCase>
{};

TEST_P (GateHold, StaysOpenForHoldAfterEnvelopeFallsBelowCloseLevel)
{
    const auto [fs, hold] = GetParam();
    SampleGate g (fs, gateSettings (-60.0f, 80.0f));
    g.feed (test::sine (1000.0, fs, (int) (0.2 * fs), 0.1f));
    ASSERT_TRUE (g.gate.isOpen());

    // The gate closes 6 dB under the threshold that opens it, here -60 - 6 = -66 dB.
    const float closeLevel = dbToGain (-66.0f);
    int below = -1, closed = -1;
    for (int i = 0; i < (int) fs && closed < 0; ++i)
    {
        const float gain = g.step (0.0f);
        if (below < 0 && g.gate.envelopeLevel() < closeLevel)
            below = i;
        if (! g.gate.isOpen())
            closed = i;
        else
            EXPECT_GT (gain, 0.999f) << "gain fell while open at " << i;
    }
    ASSERT_GE (below, 0);
    EXPECT_EQ (closed - below, hold);
}

// The hold is 25 ms: 0.025 * 48000 = 1200 samples, while 0.025 * 44100 = 1102.5 is cut to 1102.
INSTANTIATE_TEST_SUITE_P (Rates, GateHold, ::testing::Values (HoldCase { 48000.0, 1200 }, HoldCase { 44100.0, 1102 }));

class GateRelease : public ::testing::TestWithParam<float>
{};

TEST_P (GateRelease, ClosesWithReleaseTimeConstantOfAtLeastFiveMs)
{
    const float releaseMs = GetParam();
    constexpr double fs = 48000.0;
    SampleGate g (fs, gateSettings (-60.0f, releaseMs));
    g.feed (test::sine (1000.0, fs, 9600, 0.1f));
    // A second of silence is far more than the hold and the detector need.
    for (int n = 0; g.gate.isOpen() && n < (int) fs; ++n)
        g.step (0.0f);
    ASSERT_FALSE (g.gate.isOpen());

    // The gain falls by a fixed factor per sample. Releases under 5 ms count as 5 ms, so 2 ms
    // gives 240 samples and a factor of exp (-1 / 240), about 0.9958.
    const double expected = std::exp (-1.0 / (std::max (releaseMs, 5.0f) * 0.001 * fs));
    float previous = g.lastGain;
    for (int i = 0; i < 50; ++i)
    {
        const float gain = g.step (0.0f);
        EXPECT_NEAR (gain / previous, expected, 2e-5);
        previous = gain;
    }
}

INSTANTIATE_TEST_SUITE_P (Times, GateRelease, ::testing::Values (2.0f, 5.0f, 80.0f, 1000.0f));

TEST (Gate, EnvelopeBetweenThresholdsKeepsEitherState)
{
    constexpr double fs = 48000.0;
    // -40 dB opens, -46 dB closes; a 1 kHz sine at -43 dB sits between.
    const auto between = test::sine (1000.0, fs, (int) fs, dbToGain (-43.0f));
    // The same signal must leave both states alone. The second it lasts is 50 release times,
    // enough for the gain to settle.
    for (const bool startOpen : { false, true })
    {
        SampleGate g (fs, gateSettings (-40.0f, 20.0f));
        if (startOpen)
            g.feed (test::sine (1000.0, fs, 4800, 0.5f));
        g.feed (between);
        EXPECT_EQ (g.gate.isOpen(), startOpen);
        EXPECT_NEAR (g.lastGain, startOpen ? 1.0f : 0.0f, 1e-4f);
    }
}

TEST (Gate, OffWritesUnityAndResumesFromUnity)
{
    constexpr double fs = 48000.0;
    SampleGate g (fs, gateSettings (-40.0f, 20.0f));
    g.feed (std::vector<float> (4800, 0.0f));
    EXPECT_GT (g.gate.gateReductionDb, 20.0f);

    auto s = gateSettings (-40.0f, 20.0f);
    s.gateOn = false;
    g.gate.update (s);
    // The gains start at 0, so the ones found afterwards must have been written by the gate.
    std::vector<float> silence (256, 0.0f), gains (256, 0.0f);
    g.gate.process (silence.data(), gains.data(), 256);
    for (float x : gains)
        ASSERT_EQ (x, 1.0f);
    EXPECT_EQ (g.gate.gateReductionDb, 0.0f);

    s.gateOn = true;
    g.gate.update (s);
    // From unity, one release step gives exp (-1 / 960), about 0.999; resuming from the earlier
    // reduction of over 20 dB would give less than 0.1.
    EXPECT_GT (g.step (0.0f), 0.99f);
}
