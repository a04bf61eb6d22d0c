/*
 * Checks three things the effects rely on: fractional reads from a delay ring, the sine helper and
 * the ring lengths the stages reserve. The rings are filled with known signals, so a ramp shows
 * directly where a read landed, and a sine on a slope lets a block read be compared with single
 * reads. Ring lengths are asked for only after prepare, because they follow from the sample rate.
 */
#include "support/StereoBuffers.h"
#include "effects/DelayRing.h"
#include "effects/DelayStage.h"
#include "effects/DoublerStage.h"
#include "effects/ModulationStage.h"
#include "effects/ReverbStage.h"
#include "effects/SineTurns.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;

namespace
{
// A ring holding a ramp: sample written k positions before the write index is -k.
DelayRing rampRing()
{
    DelayRing ring;
    ring.allocate (64);
    for (int i = 0; i < 64; ++i)
        ring.push ((float) (i - 63 - 1));
    return ring;
}
} // namespace

TEST (DelayRing, CubicReadHitsSamplesAndFollowsRamps)
{
    const DelayRing ring = rampRing(); // newest sample (-1) sits one before the write index
    struct Case
    {
        float delay, expected;
    };
    const Case cases[] = {
        { 1.0f, -2.0f },                        // whole delays land on a sample, one behind the newest
        { 5.0f, -6.0f },     { 5.25f, -6.25f }, // the cubic reproduces a straight line exactly
        { 0.2f, -2.0f },                        // held at one sample
        { 1000.0f, -61.0f },                    // held at size - 4 so every tap holds written data
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ring.read (c.delay), c.expected, 1e-5f) << "delay " << c.delay;
}

TEST (DelayRing, SpanReadMatchesSampleReads)
{
    DelayRing ring;
    ring.allocate (256);
    for (int i = 0; i < 256; ++i)
        ring.push (std::sin (0.37f * (float) i) + 0.01f * (float) i);

    float delays[maxReadSpan], out[maxReadSpan];
    // Entry 5 comes to 3 + 3.655 - 10 = -3.345, a negative delay inside the span, so the lower
    // limit must act on that one sample alone.
    for (int i = 0; i < maxReadSpan; ++i)
        delays[i] = 3.0f + 0.731f * (float) i - (i == 5 ? 10.0f : 0.0f);
    const uint32_t firstWrite = ring.write - 40;
    cubicReadSpan (ring.data.data(), ring.mask, firstWrite, delays, (float) (ring.size() - 4), out, maxReadSpan);
    // The write index moves on by one per output sample, and the match must be exact.
    for (int i = 0; i < maxReadSpan; ++i)
        EXPECT_EQ (out[i], cubicRead (ring.data.data(), ring.mask, firstWrite + (uint32_t) i, delays[i])) << i;
}

TEST (SineTurns, MatchesSineOverItsRange)
{
    // The argument counts turns, and both sides use x after rounding to float, so that rounding is
    // not counted as an error of sinTurns.
    for (double x = -0.5; x < 2.0; x += 0.000731)
        ASSERT_NEAR (sinTurns ((float) x), std::sin (2.0 * vrig::test::pi * (double) (float) x), 3e-7) << x;
}

TEST (EffectRings, SizesAtCommonRates)
{
    struct Case
    {
        double fs;
        uint32_t modulation, delay, doubler, predelay, diffuser, line;
    };
    // Every size is a power of two, so a mask can wrap the index. The longest echo, 2500 ms, is
    // 110250 or 120000 samples, and both round up to 131072. Only the predelay ring doubles
    // between these rates.
    const Case cases[] = {
        { 44100.0, 4096, 131072, 8192, 16384, 4096, 16384 },
        { 48000.0, 4096, 131072, 8192, 32768, 4096, 16384 },
    };
    for (const auto& c : cases)
    {
        ModulationStage modulation;
        DelayStage delay;
        DoublerStage doubler;
        ReverbStage reverb;
        modulation.prepare (c.fs);
        delay.prepare (c.fs);
        doubler.prepare (c.fs);
        reverb.prepare (c.fs);
        EXPECT_EQ (modulation.ringSize(), c.modulation) << c.fs;
        EXPECT_EQ (delay.ringSize(), c.delay) << c.fs;
        EXPECT_EQ (doubler.ringSize(), c.doubler) << c.fs;
        EXPECT_EQ (reverb.predelaySize(), c.predelay) << c.fs;
        EXPECT_EQ (reverb.diffuserSize(), c.diffuser) << c.fs;
        EXPECT_EQ (reverb.lineSize(), c.line) << c.fs;
    }
}
