/*
 * Runs the engine with amp, cabinet and limiter off, so that what is left is gain, muting,
 * metering, channel handling and order checking. Each test edits a plain settings object, builds
 * an engine from it and processes constant or simple signals whose result can be worked out by
 * hand. Later setting changes go in through update() without another prepare(), which is what
 * makes the gain glide instead of jump.
 */
#include "engine/ToneEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vrig;

namespace
{
// The frame alone: no amp, no cabinet, no limiter unless a test asks.
EngineSettings plainSettings()
{
    EngineSettings s;
    s.ampOn = false;
    s.cabOn = false;
    s.limOn = false;
    return s;
}

struct Stereo
{
    std::vector<float> l, r;
    explicit Stereo (int n, float lv = 0.0f, float rv = 0.0f) : l ((size_t) n, lv), r ((size_t) n, rv) {}
    float* ptr[2] = {};
    // The pointers are refilled on each call, so they stay right after a Stereo is copied or
    // moved.
    float* const* channels()
    {
        ptr[0] = l.data();
        ptr[1] = r.data();
        return ptr;
    }
};

// Settings go in before prepare(), so smoothing starts at their values and not at a glide towards
// them.
ToneEngine preparedEngine (const EngineSettings& s, int block = 256)
{
    ToneEngine e (48000.0, block);
    e.update (s);
    e.prepare (48000.0, block);
    return e;
}
} // namespace

TEST (EngineFrame, DbToGain)
{
    // -120 dB is the floor and maps to exactly zero; just above it the gain is small but positive.
    EXPECT_EQ (dbToGain (-120.0f), 0.0f);
    EXPECT_GT (dbToGain (-119.9f), 0.0f);
    EXPECT_FLOAT_EQ (dbToGain (0.0f), 1.0f);
    EXPECT_NEAR (dbToGain (-6.0206f), 0.5f, 1e-5f);
}

TEST (EngineFrame, LimiterHoldsTheCeilingAndReportsReduction)
{
    auto s = plainSettings();
    s.limOn = true;
    s.limCeiling = -12.0f;
    auto e = preparedEngine (s);

    Stereo x (256, 1.0f, -1.0f);
    // Full-scale samples of alternating sign replace the constants. Bringing a peak of 0 dB down
    // to -12 dB needs the 12 dB of reduction checked below.
    for (int i = 0; i < 256; ++i)
        x.l[(size_t) i] = x.r[(size_t) i] = (i % 2 ? 1.0f : -1.0f);
    e.process (x.channels(), 2, 256);

    const float ceiling = dbToGain (-12.0f);
    float peak = 0.0f;
    for (int i = 0; i < 256; ++i)
        peak = std::max ({ peak, std::fabs (x.l[(size_t) i]), std::fabs (x.r[(size_t) i]) });
    EXPECT_LE (peak, ceiling * 1.000001f);
    EXPECT_NEAR (e.limiterReduction, 12.0f, 0.01f);
    EXPECT_LE (e.outputPeak, ceiling * 1.000001f);
}

TEST (EngineFrame, LimiterOffLeavesAudioAlone)
{
    auto s = plainSettings();
    auto e = preparedEngine (s);
    Stereo x (64);
    x.l[30] = x.r[30] = 3.0f;
    e.process (x.channels(), 2, 64);
    EXPECT_EQ (e.limiterReduction, 0.0f);
    float peak = 0.0f;
    for (float v : x.l)
        peak = std::max (peak, std::fabs (v));
    EXPECT_FLOAT_EQ (peak, 3.0f);
}

TEST (EngineFrame, GainChangesGlideWithTwentyMillisecondSmoothing)
{
    auto s = plainSettings();
    auto e = preparedEngine (s);

    // First block after prepare starts at the target: no fade-in.
    Stereo x (256, 0.5f, 0.5f);
    e.process (x.channels(), 2, 256);
    EXPECT_FLOAT_EQ (x.l[0], 0.5f);

    s.outGain = -120.0f; // exactly silent target
    e.update (s);
    Stereo y (4800, 0.5f, 0.5f);
    e.process (y.channels(), 2, 4800);
    // One-pole coefficient for 20 ms: 0.02 * 48000 = 960 samples, so c = exp(-1/960), about
    // 0.99896. The first sample has already taken one step, giving 0.5 * c, about 0.4995.
    const float c = (float) std::exp (-1.0 / (0.02 * 48000.0));
    EXPECT_NEAR (y.l[0], 0.5f * c, 1e-6f);
    // After 20 ms the glide has covered 1 - 1/e of the way.
    EXPECT_NEAR (y.l[959] / 0.5f, std::exp (-1.0f), 2e-3f);
    // 4800 samples are five time constants, which leaves 0.5 * exp(-5), about 0.0034.
    EXPECT_NEAR (y.l[4799], 0.5 * std::pow ((double) c, 4800.0), 1e-5);
}

TEST (EngineFrame, TunerMuteFadesOutputButKeepsTheInputTap)
{
    auto s = plainSettings();
    auto e = preparedEngine (s, 512);
    s.outputMute = true;
    e.update (s);
    Stereo x (512, 0.5f, 0.5f);
    e.process (x.channels(), 2, 512);
    EXPECT_LT (x.l[511], x.l[0]);
    // The exponents add up to 512/960, because sample 511 is the 512th step: about 0.587 of the
    // level remains.
    EXPECT_NEAR (x.l[511] / 0.5f, std::exp (-511.0 / 960.0) * std::exp (-1.0 / 960.0), 1e-3);
    EXPECT_FLOAT_EQ (e.inputPeak, 0.5f);
    EXPECT_FLOAT_EQ (e.inputTapData()[511], 0.5f);
}

TEST (EngineFrame, MonoOutputIsTheAverageOfTheStereoResult)
{
    auto s = plainSettings();
    auto e = preparedEngine (s);
    std::vector<float> mono (64, 0.3f);
    float* ch[] = { mono.data() };
    e.process (ch, 1, 64);
    for (float v : mono)
        ASSERT_FLOAT_EQ (v, 0.3f);
    EXPECT_FLOAT_EQ (e.outputTapData()[10], 0.3f);
}

TEST (EngineFrame, InvalidChainOrderFallsBackToDefault)
{
    auto s = plainSettings();
    // 5 and -1 are out of range and 1 appears twice, so the order is no permutation of 0 to 3.
    s.order[0] = 5;
    s.order[1] = 1;
    s.order[2] = 1;
    s.order[3] = -1;
    auto e = preparedEngine (s);
    e.update (s);
    const auto& order = e.getSettings().order;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (order[i], i);
}
