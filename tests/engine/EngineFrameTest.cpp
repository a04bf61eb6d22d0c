/*
 * Checks what surrounds the engine's stages: gain conversion, smoothing, limiter, mute, width,
 * mono output, chain-order validation and meters. Most tests switch amp, cabinet and limiter off,
 * prepare an engine, let a constant level settle through the oversampler and then change one
 * setting to watch its effect. The last test rebuilds the whole frame from the oversampler and
 * four smoothers and demands equal samples and peaks over two seconds.
 */
#include "engine/ToneEngine.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <memory>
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
    // Fills the pointers afresh on each call, so they match the vectors of this object even after
    // it has been copied or moved.
    float* const* channels()
    {
        ptr[0] = l.data();
        ptr[1] = r.data();
        return ptr;
    }
};

std::unique_ptr<ToneEngine> preparedEngine (const EngineSettings& s, int block = 256)
{
    auto e = std::make_unique<ToneEngine> (48000.0, block);
    // The update has to come before prepare: the smoothers then start at the wanted gains instead
    // of gliding towards them in the first block.
    e->update (s);
    e->prepare (48000.0, block);
    return e;
}
} // namespace

TEST (EngineFrame, DbToGain)
{
    // -120 dB is the point where the conversion returns exactly zero, which lets a gain setting
    // mean true silence; just above it the result is still positive.
    EXPECT_EQ (dbToGain (-120.0f), 0.0f);
    EXPECT_GT (dbToGain (-119.9f), 0.0f);
    EXPECT_FLOAT_EQ (dbToGain (0.0f), 1.0f);
    EXPECT_NEAR (dbToGain (-6.0206f), 0.5f, 1e-5f);
}

TEST (EngineFrame, Clamp01ReadsNaNAsZero)
{
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, float> cases[] = {
        { -1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.25f, 0.25f }, { 1.0f, 1.0f },
        { 2.0f, 1.0f },  { -inf, 0.0f }, { inf, 1.0f },    { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    };
    // NaN fails every comparison, so the result depends on how the clamp is written; reordering
    // its tests could let NaN through.
    for (const auto& [in, out] : cases)
        EXPECT_EQ (clamp01 (in), out) << in;
}

TEST (EngineFrame, GainSmootherSettlesAndThenHoldsItsValue)
{
    // Coefficients of a 30 ms glide at the amp's rate and a 20 ms one at 48 kHz.
    for (const double coefficient : { smoothingCoefficient (0.03, 192000.0), smoothingCoefficient (0.02, 48000.0) })
        for (const float target : { 0.0f, 1.0f, 0.0316f, 2.2f, 63.1f })
        {
            ParamSmoother smoother;
            smoother.c = (float) coefficient;
            // Starts well away from the target, so the smoother is unsettled at first: from 0
            // towards 1, 2.2 and 63.1, from 1 towards 0 and 0.0316.
            smoother.v = target > 0.5f ? 0.0f : 1.0f;
            EXPECT_FALSE (smoother.settled (target));
            int steps = 0;
            // The step limit turns a smoother that never settles into a failed test instead of an
            // endless loop.
            while (! smoother.settled (target) && steps < 1000000)
            {
                smoother.step (target);
                ++steps;
            }
            ASSERT_TRUE (smoother.settled (target)) << target;
            // Settling may stop within 0.1 percent of the target. For a target of 0 that share is
            // nothing, so the value must be zero to within 1e-30.
            EXPECT_LE (std::fabs (smoother.v - target), 1.0e-3f * std::fabs (target) + 1.0e-30f) << target;
            const float held = smoother.v;
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (smoother.step (target), held) << target;
        }
}

// Feeds a constant level until the oversampler's filters have settled and
// returns the level that comes out.
float settle (ToneEngine& e, float level)
{
    // Both channels carry the same level, so the left one can stand for the result.
    Stereo x (256, level, level);
    e.process (x.channels(), 2, 256);
    return x.l[255];
}

TEST (EngineFrame, LimiterHoldsTheCeilingAndReportsReduction)
{
    auto s = plainSettings();
    s.limOn = true;
    s.limCeiling = -12.0f;
    const auto engine = preparedEngine (s);
    auto& e = *engine;

    // Full scale against a -12 dB ceiling, about 0.251, needs at least 12 dB of reduction; the
    // oversampler's overshoot adds a little more.
    Stereo x (256, 1.0f, 1.0f);
    e.process (x.channels(), 2, 256);
    const float ceiling = dbToGain (-12.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_LE (std::fabs (x.l[(size_t) i]), ceiling * 1.000001f) << i;
    // The step's overshoot from the oversampler is caught too, then the
    // gain releases slowly back toward the ceiling.
    EXPECT_GT (x.l[255], 0.95f * ceiling);
    EXPECT_GE (e.limiterReduction, 12.0f);
    EXPECT_LT (e.limiterReduction, 13.0f);
    EXPECT_LE (e.outputPeak, ceiling * 1.000001f);
}

TEST (EngineFrame, LimiterOffLeavesAudioAlone)
{
    auto s = plainSettings();
    const auto engine = preparedEngine (s);
    auto& e = *engine;
    // A level of 3 is far above full scale, so this also shows that nothing else in the frame
    // clips.
    EXPECT_NEAR (settle (e, 3.0f), 3.0f, 1e-4f);
    EXPECT_EQ (e.limiterReduction, 0.0f);
}

TEST (EngineFrame, GainChangesGlideWithTwentyMillisecondSmoothing)
{
    auto s = plainSettings();
    const auto engine = preparedEngine (s);
    auto& e = *engine;

    // The first block after prepare starts at the target gain: no fade-in
    // beyond the oversampler's build-up.
    const float level = settle (e, 0.5f);
    EXPECT_NEAR (level, 0.5f, 1e-5f);

    s.outGain = -120.0f; // exactly silent target
    e.update (s);
    Stereo y (4800, 0.5f, 0.5f);
    // One call of 4800 samples is longer than the 256 the engine was prepared with, and the glide
    // must run through it unbroken.
    e.process (y.channels(), 2, 4800);
    // Rounded to float first because the smoother keeps its coefficient in 32 bits; over 4800
    // steps the rounding would add up.
    const double c = (double) (float) std::exp (-1.0 / (0.02 * 48000.0));
    // The first sample already carries one smoothing step, so index i expects c^(i + 1). Index 959
    // is one time constant in, about 0.368, and index 4799 is five, about 0.0067.
    EXPECT_NEAR (y.l[0] / level, c, 1e-5);
    EXPECT_NEAR (y.l[959] / level, std::pow (c, 960.0), 1e-4);
    EXPECT_NEAR (y.l[4799] / level, std::pow (c, 4800.0), 1e-4);
}

TEST (EngineFrame, TunerMuteFadesOutputButKeepsTheInputTap)
{
    auto s = plainSettings();
    const auto engine = preparedEngine (s, 512);
    auto& e = *engine;
    const float level = settle (e, 0.5f);
    s.outputMute = true;
    e.update (s);
    Stereo x (512, 0.5f, 0.5f);
    e.process (x.channels(), 2, 512);
    // 512 samples are 512 / 960 of the 20 ms time constant, so the fade has reached about 0.587.
    EXPECT_NEAR (x.l[511] / level, std::exp (-512.0 / 960.0), 1e-3);
    EXPECT_FLOAT_EQ (e.inputPeak, 0.5f);
    EXPECT_FLOAT_EQ (e.inputTapData()[511], 0.5f);
}

TEST (EngineFrame, MonoOutputIsTheAverageOfTheStereoResult)
{
    auto s = plainSettings();
    const auto engine = preparedEngine (s);
    auto& e = *engine;
    std::vector<float> mono (256, 0.3f);
    float* ch[] = { mono.data() };
    e.process (ch, 1, 256);
    EXPECT_NEAR (mono[255], 0.3f, 1e-5f);
    EXPECT_FLOAT_EQ (e.outputTapData()[255], mono[255]);
}

TEST (EngineFrame, InvalidChainOrderFallsBackToDefault)
{
    auto s = plainSettings();
    // Breaks the order in three ways: 5 is too large, -1 is too small and 1 appears twice. The
    // whole order is replaced by 0, 1, 2, 3, with no attempt to keep the valid entries.
    s.order[0] = 5;
    s.order[1] = 1;
    s.order[2] = 1;
    s.order[3] = -1;
    const auto engine = preparedEngine (s);
    auto& e = *engine;
    e.update (s);
    const auto& order = e.getSettings().order;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (order[i], i);
}

TEST (EngineFrame, GainsWidthMuteAndMetersMatchThePlainFormSampleForSample)
{
    // With every stage off, the frame is input gain, the oversampler's round
    // trip, width (on equal channels, so its side is zero), output gain and
    // mute. Two seconds: the smoothers glide to new targets and settle, then
    // the mute fades. Blocks of 100 leave samples over after the meters'
    // runs of four.
    constexpr int block = 100, blocks = 960;
    auto s = plainSettings();
    auto engine = preparedEngine (s, block);
    // Changed after prepare, so the engine has to glide from its defaults, which the reference
    // smoothers copy by starting at 1.
    s.inGain = 4.0f;
    s.outGain = -5.0f;
    s.outWidth = 0.3f;
    engine->update (s);

    Oversampler oversampler;
    ParamSmoother in { 1.0f }, gain { 1.0f }, width { 1.0f }, mute { 1.0f };
    for (auto* p : { &in, &gain, &width, &mute })
        p->c = (float) smoothingCoefficient (0.02, 48000.0);

    Xorshift32 random (5);
    Stereo io (block);
    float mono[block], up[4 * block], down[block];
    for (int b = 0; b < blocks; ++b)
    {
        // Block 480 is one second in, 50 time constants of the 20 ms smoothers, so the gains have
        // settled before the mute begins.
        if (b == blocks / 2)
        {
            s.outputMute = true;
            engine->update (s);
        }
        float inPeak = 0.0f, outPeak = 0.0f;
        for (int i = 0; i < block; ++i)
        {
            io.l[(size_t) i] = random.nextUniform() - 0.5f;
            io.r[(size_t) i] = random.nextUniform() - 0.5f;
            // The reference reads the input here because the engine later overwrites the same
            // buffers. The input peak is taken after the input gain.
            mono[i] = (io.l[(size_t) i] + io.r[(size_t) i]) * 0.5f * in.step (dbToGain (s.inGain));
            inPeak = std::max (inPeak, std::fabs (mono[i]));
        }
        oversampler.upsample (mono, up, block);
        oversampler.downsample (up, down, block);

        engine->process (io.channels(), 2, block);
        for (int i = 0; i < block; ++i)
        {
            const float y = down[i];
            // With equal channels mid is y and side is 0, so width can't change the result
            // whatever its smoother does.
            const float mid = (y + y) * 0.5f, side = (y - y) * 0.5f * width.step (s.outWidth);
            // Kept in this order of multiplication, because regrouping the factors could change
            // the last bit and break the exact comparison.
            const float l = (mid + side) * gain.step (dbToGain (s.outGain)) * mute.step (s.outputMute ? 0.0f : 1.0f);
            ASSERT_EQ (io.l[(size_t) i], l) << "block " << b << " sample " << i;
            ASSERT_EQ (io.r[(size_t) i], l) << "block " << b << " sample " << i;
            outPeak = std::max (outPeak, std::fabs (l));
        }
        // The reference peaks restart at zero in each block, so the engine's meters must describe
        // the latest call and not hold older peaks.
        ASSERT_EQ (engine->inputPeak, inPeak) << "block " << b;
        ASSERT_EQ (engine->outputPeak, outPeak) << "block " << b;
    }
    EXPECT_LT (std::fabs (io.l[block - 1]), 1.0e-6f);
}
