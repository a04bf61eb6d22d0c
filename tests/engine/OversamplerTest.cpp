/*
 * Checks the four-times oversampler against a slow reference built from plain half-band filters,
 * then checks its delay, level, reset and stop band. The reference and the oversampler receive the
 * same samples in the same order and must agree exactly, including across changes of block size.
 * The last test sends an impulse through the whole engine with the amp, cabinet and limiter off,
 * and expects the same delay and peak as the oversampler alone.
 */
#include "engine/Oversampler.h"
#include "engine/ToneEngine.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace vrig;

namespace
{
// The up-and-down path step by step with the plain filters.
struct PlainRoundTrip
{
    // Going up, the 31-tap filter runs at twice the rate and the 33-tap one at four times. Going
    // down, the order is reversed. Each filter has its own history, so up and down can be given
    // unrelated signals.
    HalfBandFir upA { 31 }, upB { 33 }, downB { 33 }, downA { 31 };

    void up (float x, float* out)
    {
        // Each doubling puts a zero after every sample, which halves the level, and the factor 2
        // restores it.
        const float a0 = upA.step (2.0f * x);
        const float a1 = upA.step (0.0f);
        out[0] = upB.step (2.0f * a0);
        out[1] = upB.step (0.0f);
        out[2] = upB.step (2.0f * a1);
        out[3] = upB.step (0.0f);
    }

    float down (const float* s)
    {
        const float d0 = downB.step (s[0]);
        // Every second sample is dropped when the rate halves, so no output is computed for it,
        // but it must still enter the history or later sums would use the wrong samples.
        downB.push (s[1]);
        const float d1 = downB.step (s[2]);
        downB.push (s[3]);
        const float y = downA.step (d0);
        downA.push (d1);
        return y;
    }
};

// Evaluates the Fourier sum of the taps at one frequency, given in cycles per sample, so 0.5 is
// Nyquist. The sum of squares is a power, hence 10 and not 20 times the logarithm.
double responseDb (const HalfBandFir& f, double normalisedFrequency)
{
    double re = 0.0, im = 0.0;
    for (int k = 0; k < f.n; ++k)
    {
        re += f.h[k] * std::cos (2.0 * 3.14159265358979323846 * normalisedFrequency * k);
        im -= f.h[k] * std::sin (2.0 * 3.14159265358979323846 * normalisedFrequency * k);
    }
    return 10.0 * std::log10 (re * re + im * im);
}

std::vector<float> roundTrip (Oversampler& os, const std::vector<float>& in)
{
    std::vector<float> work (in.size() * 4), out (in.size());
    os.upsample (in.data(), work.data(), (int) in.size());
    os.downsample (work.data(), out.data(), (int) in.size());
    return out;
}
} // namespace

TEST (Oversampler, PolyphaseFormEqualsPlainSumsExactly)
{
    Oversampler os;
    PlainRoundTrip plain;
    Xorshift32 random (12345);
    // Sized for the largest block in the list: 300 samples, and 1200 at four times the rate.
    std::vector<float> in (300), work (1200), plainWork (1200), out (300);

    // Odd block sizes and ones beyond the internal chunk exercise the history hand-over.
    for (const int n : { 1, 7, 13, 128, 129, 300, 16, 3 })
    {
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = random.nextUniform() * 2.0f - 1.0f;
        os.upsample (in.data(), work.data(), n);
        for (int i = 0; i < n; ++i)
            plain.up (in[(size_t) i], plainWork.data() + 4 * i);
        for (int j = 0; j < 4 * n; ++j)
            ASSERT_EQ (work[(size_t) j], plainWork[(size_t) j]) << "block " << n << " sample " << j;

        // Feed the downsampler a different signal than its own upsampled one.
        for (int j = 0; j < 4 * n; ++j)
            work[(size_t) j] = random.nextUniform() * 2.0f - 1.0f;
        os.downsample (work.data(), out.data(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (out[(size_t) i], plain.down (work.data() + 4 * i)) << "block " << n << " sample " << i;
    }
}

TEST (Oversampler, ImpulseComesBackAsSymmetricPulseOnSample23)
{
    Oversampler os;
    std::vector<float> in (64, 0.0f);
    in[0] = 1.0f;
    const auto out = roundTrip (os, in);

    const auto peak = std::max_element (out.begin(), out.end());
    // The filters delay by half their length: 15 samples at twice the rate and 16 at four times,
    // which is 7.5 + 4 = 11.5 input samples each way and 23 for the round trip.
    EXPECT_EQ (peak - out.begin(), Oversampler::latencySamples);
    EXPECT_NEAR (*peak, 0.931f, 0.0005f);
    for (int d = 1; d <= 23; ++d)
        EXPECT_NEAR (out[(size_t) (23 - d)], out[(size_t) (23 + d)], 1e-6f) << d;
}

TEST (Oversampler, ConstantPassesAtUnityAndResetClearsHistory)
{
    Oversampler os;
    const auto out = roundTrip (os, std::vector<float> (200, 1.0f));
    // The round trip's response spans 47 samples, so from sample 60 on the start-up has passed and
    // the gain has settled.
    for (size_t i = 60; i < out.size(); ++i)
        EXPECT_NEAR (out[i], 1.0f, 1e-5f);

    os.reset();
    // Without the reset, the ones still held in the filters would leak into this silence.
    for (const float y : roundTrip (os, std::vector<float> (100, 0.0f)))
        EXPECT_EQ (y, 0.0f);
}

TEST (Oversampler, HalfBandSetsStopAboveThirtyFivePercent)
{
    for (const int taps : { 31, 33 })
    {
        const HalfBandFir f (taps);
        // A half-band filter has a gain of one half at a quarter of its sample rate, which is
        // -6.02 dB.
        EXPECT_NEAR (responseDb (f, 0.25), -6.02, 0.01) << taps;
        EXPECT_NEAR (responseDb (f, 0.0), 0.0, 1e-5) << taps;
        double worst = -300.0;
        // Scans the stop band up to Nyquist in fine steps and keeps the highest response, because
        // the peaks between the zeros decide the rejection.
        for (double f0 = 0.35; f0 <= 0.5; f0 += 0.0005)
            worst = std::max (worst, responseDb (f, f0));
        EXPECT_LE (worst, -74.0) << taps;
    }
}

TEST (Oversampler, EngineWithAmpOffDelaysAnImpulseBy23Samples)
{
    ToneEngine engine (48000.0, 128);
    EngineSettings s;
    s.ampOn = false;
    s.cabOn = false;
    s.limOn = false;
    engine.update (s);
    engine.reset();

    std::vector<float> block (128, 0.0f);
    block[0] = 1.0f;
    float* channels[] = { block.data() };
    engine.process (channels, 1, 128);

    const auto peak = std::max_element (block.begin(), block.end());
    EXPECT_EQ (peak - block.begin(), 23);
    EXPECT_NEAR (*peak, 0.931f, 0.0005f);
}
