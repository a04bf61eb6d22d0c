/*
 * Tests the mixer that adds a wet pair onto a dry pair in place while the level of the dry signal
 * turns the wet down. Single samples through a fresh mixer isolate width and mix, long constant
 * inputs show the envelope settling, and noise compares the span call with the per-sample call.
 * The envelope carries over from call to call, so samples must be fed in order, and left and right
 * hold the sum afterwards.
 */
#include "effects/DuckedWetMix.h"
#include "support/StereoBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vrig;

namespace
{
constexpr double rate = 48000.0;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct Pair
{
    float left, right;
};

// One sample through a fresh mixer with a silent dry input, so no ducking.
Pair wetOnly (float width, float mix, Pair wet)
{
    DuckedWetMix m;
    m.prepare (rate, 0.005, 0.3);
    m.setAmounts (width, mix, 1.0f);
    Pair out { 0.0f, 0.0f };
    m.add (out.left, out.right, wet.left, wet.right);
    return out;
}
} // namespace

TEST (DuckedWetMix, WidthAndMixShapeTheWetPair)
{
    struct Case
    {
        const char* name;
        float width, mix;
        Pair wet, expected;
    };
    // Width scales the side signal around the mid. For half width the pair 1, 0 has mid 0.5 and
    // side 0.5, giving 0.5 + 0.25 = 0.75 and 0.5 - 0.25 = 0.25. A NaN width or mix acts as zero.
    const Case cases[] = {
        { "full width keeps the sides", 1.0f, 1.0f, { 1.0f, -1.0f }, { 1.0f, -1.0f } },
        { "zero width folds to mono", 0.0f, 1.0f, { 1.0f, -0.5f }, { 0.25f, 0.25f } },
        { "half width", 0.5f, 1.0f, { 1.0f, 0.0f }, { 0.75f, 0.25f } },
        { "mix scales the wet", 1.0f, 0.5f, { 0.8f, 0.4f }, { 0.4f, 0.2f } },
        { "mix above one is one", 1.0f, 3.0f, { 0.8f, 0.4f }, { 0.8f, 0.4f } },
        { "NaN mix adds nothing", 1.0f, notANumber, { 0.8f, 0.4f }, { 0.0f, 0.0f } },
        { "NaN width folds to mono", notANumber, 1.0f, { 1.0f, 0.0f }, { 0.5f, 0.5f } },
    };
    for (const auto& c : cases)
    {
        const Pair out = wetOnly (c.width, c.mix, c.wet);
        EXPECT_FLOAT_EQ (out.left, c.expected.left) << c.name;
        EXPECT_FLOAT_EQ (out.right, c.expected.right) << c.name;
    }
}

TEST (DuckedWetMix, LoudInputDucksTheWetAndReleaseRestoresIt)
{
    DuckedWetMix m;
    m.prepare (rate, 0.005, 0.3);
    m.setAmounts (1.0f, 1.0f, 1.0f);

    // A full-scale dry input: after the attack the wet is 1 / (1 + 12).
    float l = 0.0f, r = 0.0f;
    // 4800 samples are 100 ms, twenty times the 0.005 s given to prepare. The dry value is set
    // again each time because add has overwritten it with the sum, and taking 1 off the last sum
    // leaves the wet.
    for (int i = 0; i < 4800; ++i)
    {
        l = r = 1.0f;
        m.add (l, r, 0.5f, 0.5f);
    }
    EXPECT_NEAR (l - 1.0f, 0.5f / 13.0f, 1e-4f);

    // Five seconds of silence: the envelope has released and the wet is back.
    for (int i = 0; i < 240000; ++i)
    {
        l = r = 0.0f;
        m.add (l, r, 0.5f, 0.5f);
    }
    EXPECT_NEAR (l, 0.5f, 1e-3f);

    // Reset forgets the envelope at once.
    for (int i = 0; i < 4800; ++i)
    {
        l = r = 1.0f;
        m.add (l, r, 0.5f, 0.5f);
    }
    // Without the reset the envelope would still be near full scale and this sample would come out
    // near 0.038 instead of 0.5. The amounts survive the reset, as they are not set again.
    m.reset();
    l = r = 0.0f;
    m.add (l, r, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ (l, 0.5f);
}

TEST (DuckedWetMix, SpanMatchesSampleBySampleExactly)
{
    // Loud and quiet stretches, so the envelope both attacks and releases
    // across the span boundaries.
    auto dry = test::stereoNoise (4000, 0.9f, 3);
    for (size_t i = 1000; i < 3000; ++i)
        dry.left[i] *= 0.01f, dry.right[i] *= 0.01f;
    const auto wet = test::stereoNoise (dry.size(), 0.5f, 4);

    DuckedWetMix spans, samples;
    for (auto* m : { &spans, &samples })
    {
        m->prepare (rate, 0.005, 0.3);
        m->setAmounts (0.7f, 0.8f, 1.0f);
    }
    auto a = dry, b = dry;
    // 4000 is not a multiple of 37, so the last span holds only 4 samples and short spans are
    // covered too.
    for (size_t start = 0; start < dry.size(); start += 37)
    {
        const int n = (int) std::min<size_t> (37, dry.size() - start);
        spans.addSpan (a.left.data() + start, a.right.data() + start, wet.left.data() + start, wet.right.data() + start,
                       n);
        for (size_t i = start; i < start + (size_t) n; ++i)
            samples.add (b.left[i], b.right[i], wet.left[i], wet.right[i]);
    }
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_NE (a.left, dry.left);
}
