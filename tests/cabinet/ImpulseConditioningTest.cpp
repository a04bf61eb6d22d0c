/*
 * Tests the conditioning of impulses and their resampling. Conditioning limits the length to half
 * a second, trims the quiet tail, fades the end and scales the average response between 100 Hz and
 * 4 kHz to 1. The inputs are shaped so that one step at a time shows, in the length, in single
 * samples or in the analysed response.
 */
#include "cabinet/ImpulseConditioning.h"
#include "cabinet/ImpulseResampler.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;

// White-ish noise with an exponential decay of `decayDbPerSecond`.
std::vector<float> decayingNoise (size_t n, double decayDbPerSecond, uint32_t seed = 5)
{
    Xorshift32 rng (seed);
    std::vector<float> h (n);
    // The envelope is 10^(-dB / 20): at 20 dB per second it has fallen to 0.1 after 48000 samples.
    for (size_t i = 0; i < n; ++i)
        h[i] = (float) ((2.0 * rng.nextUniform() - 1.0) * std::pow (10.0, -decayDbPerSecond * (double) i / fs / 20.0));
    return h;
}

// Averages amplitude, 10^(dB / 20), and not power, over the band that conditioning scales to 1.
double bandAverage (const std::vector<float>& h)
{
    const auto r = analyseResponse (h, fs);
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < responsePoints; ++i)
        if (responseFrequency (i) >= 100.0f && responseFrequency (i) <= 4000.0f)
        {
            sum += std::pow (10.0, r[(size_t) i] / 20.0);
            ++count;
        }
    return sum / count;
}
} // namespace

TEST (ImpulseConditioning, CutsToHalfASecondBeforeTrimming)
{
    // One second that never falls below -80 dB.
    const auto h = conditionImpulse (decayingNoise (48000, 20.0), fs);
    EXPECT_EQ (h.size(), 24000u);
}

TEST (ImpulseConditioning, TrimsTheQuietTailButKeeps64Samples)
{
    struct Case
    {
        size_t loudSamples, quietSamples, expectedLength;
    };
    const Case cases[] = {
        { 300, 2000, 300 }, // everything below -80 dB goes
        { 10, 500, 64 },    // never shorter than 64
        { 20, 20, 40 },     // short impulses are not trimmed below 64
    };
    for (const auto& c : cases)
    {
        std::vector<float> h (c.loudSamples, 0.5f);
        // This peak of 1 sets the reference: -80 dB is 1e-4, and the tail of 0.9e-4 lies just
        // below it.
        h[0] = 1.0f;
        h.resize (c.loudSamples + c.quietSamples, 0.9e-4f);
        EXPECT_EQ (conditionImpulse (h, fs).size(), c.expectedLength);
    }
}

TEST (ImpulseConditioning, FadesTheLastFiveMillisecondsLinearly)
{
    std::vector<float> h (2000, 0.25f);
    const auto out = conditionImpulse (h, fs);
    ASSERT_EQ (out.size(), 2000u);
    // 5 ms at 48 kHz are 240 samples. Counted back from the end, the gain is 0 at the last sample,
    // 0.5 at 120 and 1 at 240.
    const int n = 240;
    // Normalising changes the constant 0.25, so the level is read from the start, ahead of the
    // fade.
    const float level = out[0];
    EXPECT_EQ (out.back(), 0.0f);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR (out[out.size() - 1 - (size_t) i], level * (float) i / n, 1e-6f * level);
    EXPECT_EQ (out[out.size() - 1 - n], level);
}

TEST (ImpulseConditioning, NormalisesTheGuitarBandToUnity)
{
    // The example from the design: an average of 0.5 is scaled by 2.
    const auto half = conditionImpulse ({ 0.5f }, fs);
    ASSERT_EQ (half.size(), 1u);
    // The lone sample also has to escape the fade, which would otherwise bring the last sample to
    // zero.
    EXPECT_NEAR (half[0], 1.0f, 1e-5f);

    // Over 6000 samples this falls by only 25 dB, so the trim leaves it alone.
    const auto h = conditionImpulse (decayingNoise (6000, 200.0), fs);
    EXPECT_NEAR (bandAverage (h), 1.0, 1e-4);
}

TEST (ImpulseConditioning, EmptySilentAndNonFiniteImpulses)
{
    EXPECT_TRUE (conditionImpulse ({}, fs).empty());
    const auto zeros = conditionImpulse (std::vector<float> (500, 0.0f), fs);
    // Silence has neither a peak to trim against nor a level to scale by, so it comes back at its
    // full length of 500.
    EXPECT_EQ (zeros, std::vector<float> (500, 0.0f));

    for (const float bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        std::vector<float> h (300, 0.1f);
        // One non-finite sample anywhere rejects the whole impulse, and the caller gets an empty
        // vector.
        h[150] = bad;
        EXPECT_TRUE (conditionImpulse (h, fs).empty());
    }
}

TEST (ImpulseConditioning, AnalysisOfAUnitImpulseIsFlatAndFiniteAtLowRates)
{
    // At 8000 Hz the spectrum ends at 4000 Hz; a point above that must still read 0 dB for a unit
    // impulse, not NaN.
    for (const double rate : { 48000.0, 22050.0, 8000.0 })
        for (const float v : analyseResponse ({ 1.0f }, rate))
            EXPECT_NEAR (v, 0.0f, 1e-4f) << rate;
    for (const float v : analyseResponse ({}, fs))
        EXPECT_EQ (v, -100.0f);
}

TEST (ImpulseResampler, LengthsFollowTheRateRatio)
{
    const auto h = decayingNoise (1000, 100.0);
    // Lengths round up: 918.75 becomes 919 here, and about 2176.9 becomes 2177 below.
    EXPECT_EQ (resampleImpulse (h, 48000.0, 44100.0).size(), (size_t) std::ceil (1000 * 44100.0 / 48000.0));
    EXPECT_EQ (resampleImpulse (h, 44100.0, 96000.0).size(), (size_t) std::ceil (1000 * 96000.0 / 44100.0));
    // A rate difference of 0.3 Hz, or a source rate of zero as below, returns the input unchanged.
    EXPECT_EQ (resampleImpulse (h, 48000.0, 48000.3), h);
    EXPECT_EQ (resampleImpulse (h, 0.0, 48000.0), h);
    EXPECT_TRUE (resampleImpulse ({}, 44100.0, 48000.0).empty());
}

TEST (ImpulseResampler, KeepsTheResponseLevel)
{
    // A one-pole low-pass impulse: its band level must not move with rate.
    // It starts after a short silence, as recorded impulses do, so that
    // the interpolator's ringing before the onset is kept.
    std::vector<float> h (2000, 0.0f);
    for (size_t i = 64; i < h.size(); ++i)
        h[i] = 0.1f * std::pow (0.9f, (float) (i - 64));
    for (const double target : { 96000.0, 44100.0 })
    {
        const auto r = resampleImpulse (h, fs, target);
        // Each impulse is analysed at its own rate, so that point i means the same frequency in
        // both results.
        const auto a = analyseResponse (h, fs), b = analyseResponse (r, target);
        for (int i = 0; i < responsePoints; ++i)
            if (responseFrequency (i) >= 100.0f && responseFrequency (i) <= 4000.0f)
            {
                EXPECT_NEAR (a[(size_t) i], b[(size_t) i], 0.1f) << target << " Hz, point " << i;
            }
    }
}
