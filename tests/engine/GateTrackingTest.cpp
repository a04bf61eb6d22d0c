// The tracking gain after the amp, seen through the whole engine.
#include "engine/NoiseGate.h"
#include "engine/ToneEngine.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

// Amp, cabinet and limiter are off, so two renders that differ in the track flag alone can be
// compared sample by sample.
EngineSettings trackingSettings (bool track)
{
    EngineSettings s;
    s.gateOn = true;
    s.gateTrack = track;
    s.gateThreshold = -30.0f;
    s.gateRelease = 5.0f;
    s.ampOn = false;
    s.cabOn = false;
    s.limOn = false;
    return s;
}

// Bursts of a 1 kHz tone with gaps long enough for the gate to close.
std::vector<float> bursts (int count)
{
    // Loud and quiet stretches alternate every 9600 samples, or 200 ms. The quiet ones peak at
    // 0.0003, about -70 dB, far below the -30 dB threshold.
    auto x = test::sine (1000.0, fs, count, 0.3f);
    for (int i = 0; i < count; ++i)
        if ((i / 9600) % 2 == 1)
            x[(size_t) i] *= 0.001f;
    return x;
}

std::vector<float> render (const EngineSettings& s, std::vector<float> x)
{
    ToneEngine engine (fs, block);
    engine.update (s);
    engine.prepare (fs, block);
    // The length of the signal must be a multiple of the block size, because each call processes a
    // full block in place and a shorter tail would be overrun.
    for (size_t start = 0; start < x.size(); start += block)
    {
        float* ch[] = { x.data() + start };
        engine.process (ch, 1, block);
    }
    return x;
}
} // namespace

TEST (GateTracking, AppliesDetectorGainTwentyThreeSamplesLater)
{
    const int count = block * 300;
    const auto x = bursts (count);
    const auto tracked = render (trackingSettings (true), x);
    const auto untracked = render (trackingSettings (false), x);

    // A separate gate fed the same input gives the gain expected for each sample.
    NoiseGate reference;
    reference.prepare (fs);
    reference.update (trackingSettings (true));
    std::vector<float> gains ((size_t) count);
    reference.process (x.data(), gains.data(), count);

    // After a reset no detector gain has come through the delay yet, so the output is exactly zero
    // until the first one arrives.
    for (int i = 0; i < ToneEngine::latencySamples; ++i)
        ASSERT_EQ (tracked[(size_t) i], 0.0f) << "sample " << i << " after reset";

    int closedSamples = 0;
    for (int i = ToneEngine::latencySamples; i < count; ++i)
    {
        // The gain is paired with the output the latency later: output sample 100 uses the gain of
        // input sample 77.
        const float g = gains[(size_t) (i - ToneEngine::latencySamples)];
        closedSamples += g < 0.01f;
        ASSERT_NEAR (tracked[(size_t) i], untracked[(size_t) i] * g, 1e-6f + 1e-5f * std::fabs (tracked[(size_t) i]))
            << "sample " << i;
    }
    // Without this check a gate that never closed would pass, since a gain of 1 makes both renders
    // equal. Of the 38400 samples half are quiet, and at least 4800 must be closed.
    EXPECT_GT (closedSamples, count / 8) << "the signal should have closed the gate";
}

TEST (GateTracking, LineFilledWithUnityWhileTrackingIsOff)
{
    // Line filled with 1.0 while tracking was off: switching it on mid-stream
    // does not drop the next 23 samples to zero.
    ToneEngine engine (fs, block);
    engine.update (trackingSettings (false));
    engine.prepare (fs, block);
    std::vector<float> loud = test::sine (1000.0, fs, block, 0.3f);
    float* ch[] = { loud.data() };
    engine.process (ch, 1, block);
    engine.update (trackingSettings (true));
    const auto next = test::sine (1000.0, fs, block, 0.3f);
    // The engine works in place and the channel pointer still refers to this buffer, so the new
    // input is copied into it.
    std::copy (next.begin(), next.end(), loud.begin());
    engine.process (ch, 1, block);
    float peak = 0.0f;
    // These 23 samples span nearly half a period of the 48-sample tone, so a tone that gets
    // through must show close to its peak.
    for (int i = 0; i < ToneEngine::latencySamples; ++i)
        peak = std::max (peak, std::fabs (loud[(size_t) i]));
    EXPECT_GT (peak, 0.1f);
}
