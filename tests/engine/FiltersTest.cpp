/*
 * Checks the filter design functions and the small envelope, clipping and magnitude helpers
 * without running audio through a filter. Most design tests compute two sets of coefficients, one
 * from an out-of-range argument and one from the limit it should be held to, and compare them for
 * exact equality. Others check coefficients or magnitude against values known from theory. All
 * designs use a rate of 48 kHz, so the upper frequency limit of 0.49 times the rate is 23520 Hz.
 */
#include "engine/Filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;

// Exact equality is right here: once an argument has been clamped, both designs do the same
// arithmetic on the same numbers. The label tells which design failed.
void expectSameCoefficients (const Biquad& a, const Biquad& b, const char* what)
{
    EXPECT_EQ (a.b0, b.b0) << what;
    EXPECT_EQ (a.b1, b.b1) << what;
    EXPECT_EQ (a.b2, b.b2) << what;
    EXPECT_EQ (a.a1, b.a1) << what;
    EXPECT_EQ (a.a2, b.a2) << what;
}
} // namespace

TEST (Filters, SecondOrderDesignsClampTheirFrequency)
{
    using Design = std::function<void (Biquad&, double)>;
    // Each wrapper fixes gain and Q or slope and leaves the frequency free, so one loop can test
    // designs whose parameter lists differ.
    const std::pair<const char*, Design> designs[] = {
        { "high-pass", [] (Biquad& s, double f) { designHighPass (s, fs, f, 0.7); } },
        { "low-pass", [] (Biquad& s, double f) { designLowPass (s, fs, f, 0.7); } },
        { "peak", [] (Biquad& s, double f) { designPeak (s, fs, f, 1.0, 6.0); } },
        { "low shelf", [] (Biquad& s, double f) { designLowShelf (s, fs, f, 6.0, 0.8); } },
        { "high shelf", [] (Biquad& s, double f) { designHighShelf (s, fs, f, -6.0, 0.8); } },
        { "eq band 2", [] (Biquad& s, double f) { designEqBand (s, fs, 2, f, 4.0, 1.0); } },
    };
    for (const auto& [name, design] : designs)
    {
        Biquad at10, low, at23520, high;
        design (at10, 10.0);
        // Second-order designs have a floor of 10 Hz, so 0 and 5 must both give the 10 Hz filter.
        // At the top, 30000 must give the 23520 Hz one.
        design (low, 0.0);
        expectSameCoefficients (low, at10, name);
        design (low, 5.0);
        expectSameCoefficients (low, at10, name);
        design (at23520, 23520.0);
        design (high, 30000.0);
        expectSameCoefficients (high, at23520, name);
    }
}

TEST (Filters, FirstOrderDesignsClampTheirFrequency)
{
    using Design = void (*) (OnePole&, double, double);
    // Plain function pointers are enough because the lambdas capture nothing. The two shelves need
    // a lambda to fix their gain.
    const Design designs[] = {
        designOnePoleHighPass,
        designOnePoleLowPass,
        [] (OnePole& s, double rate, double f) { designFirstOrderLowShelf (s, rate, f, 6.0); },
        [] (OnePole& s, double rate, double f) { designFirstOrderHighShelf (s, rate, f, -6.0); },
    };
    for (const auto design : designs)
    {
        OnePole at1, low, top, high;
        // First-order designs reach lower than the second-order ones: their floor is 1 Hz, not 10,
        // while the top limit is the same 23520 Hz.
        design (at1, fs, 1.0);
        design (low, fs, 0.0);
        design (top, fs, 23520.0);
        design (high, fs, 40000.0);
        EXPECT_EQ (low.b0, at1.b0);
        EXPECT_EQ (low.a1, at1.a1);
        EXPECT_EQ (high.b0, top.b0);
        EXPECT_EQ (high.a1, top.a1);
    }
}

TEST (Filters, ZeroGainPeakAndShelvesAreFlat)
{
    Biquad peak, lowShelf, highShelf;
    designPeak (peak, fs, 1000.0, 2.0, 0.0);
    // At 0 dB the numerator equals the denominator, so the filter cancels to a gain of 1 at every
    // frequency.
    EXPECT_DOUBLE_EQ (peak.b0, 1.0);
    EXPECT_EQ (peak.b1, peak.a1);
    EXPECT_EQ (peak.b2, peak.a2);
    designLowShelf (lowShelf, fs, 200.0, 0.0, 0.7);
    designHighShelf (highShelf, fs, 5000.0, 0.0, 1.0);
    OnePole firstLow, firstHigh;
    designFirstOrderLowShelf (firstLow, fs, 300.0, 0.0);
    designFirstOrderHighShelf (firstHigh, fs, 3000.0, 0.0);
    for (const double f : { 20.0, 1000.0, 20000.0 })
    {
        // The shelves are judged by their response below, around and above the corner, with a
        // tolerance for rounding, instead of by matching coefficients.
        EXPECT_NEAR (biquadMagnitudeDb (lowShelf, f, fs), 0.0, 1e-9) << f;
        EXPECT_NEAR (biquadMagnitudeDb (highShelf, f, fs), 0.0, 1e-9) << f;
    }
    for (const OnePole& s : { firstLow, firstHigh })
    {
        EXPECT_FLOAT_EQ (s.b0, 1.0f);
        EXPECT_EQ (s.b1, s.a1); // zero and pole cancel
    }
}

TEST (Filters, EqBandClampsSlopeAndQ)
{
    struct Case
    {
        int band;
        double q;
        std::function<void (Biquad&)> expected;
    };
    // Bands 0 and 4 must become shelves with the slope held to 0.3 to 1, so 2.0 acts as 1.0 and
    // 0.1 as 0.3. Inner bands become peaks with a Q floor of 0.1 and let 4.0 through. Mind the
    // argument order: designPeak takes Q before gain, the shelves take gain before slope.
    const Case cases[] = {
        { 0, 2.0, [] (Biquad& s) { designLowShelf (s, fs, 120.0, 5.0, 1.0); } },
        { 0, 0.1, [] (Biquad& s) { designLowShelf (s, fs, 120.0, 5.0, 0.3); } },
        { 0, 0.5, [] (Biquad& s) { designLowShelf (s, fs, 120.0, 5.0, 0.5); } },
        { 4, 2.0, [] (Biquad& s) { designHighShelf (s, fs, 120.0, 5.0, 1.0); } },
        { 4, 0.1, [] (Biquad& s) { designHighShelf (s, fs, 120.0, 5.0, 0.3); } },
        { 2, 0.05, [] (Biquad& s) { designPeak (s, fs, 120.0, 0.1, 5.0); } },
        { 1, 4.0, [] (Biquad& s) { designPeak (s, fs, 120.0, 4.0, 5.0); } },
    };
    for (const auto& c : cases)
    {
        Biquad band, expected;
        designEqBand (band, fs, c.band, 120.0, 5.0, c.q);
        c.expected (expected);
        expectSameCoefficients (band, expected, "eq band");
    }
}

TEST (Filters, FollowEnvelopeReleasesOnEquality)
{
    float env = 0.5f;
    followEnvelope (env, 0.5f, 0.0f, 0.9f);
    EXPECT_EQ (env, 0.5f);
    followEnvelope (env, 1.0f, 0.0f, 0.9f); // attack coefficient 0 jumps
    EXPECT_EQ (env, 1.0f);
    // With a release coefficient of 0.9, one step from 1.0 towards silence leaves 0.9.
    followEnvelope (env, 0.0f, 0.0f, 0.9f);
    EXPECT_FLOAT_EQ (env, 0.9f);
}

TEST (Filters, SoftClipIsContinuousAndOdd)
{
    EXPECT_EQ (softClip (3.0f), 1.0f);
    EXPECT_EQ (softClip (-3.0f), -1.0f);
    EXPECT_EQ (softClip (0.0f), 0.0f);
    EXPECT_EQ (softClip (100.0f), 1.0f);
    // Just inside 3 the curve must already be close to 1, otherwise the signal would jump where
    // the clamp takes over.
    EXPECT_NEAR (softClip (std::nextafter (3.0f, 0.0f)), 1.0f, 1e-6f);
    EXPECT_NEAR (softClip (std::nextafter (-3.0f, 0.0f)), -1.0f, 1e-6f);
    for (const float x : { 0.1f, 1.3f, 2.5f, 2.999f })
        EXPECT_EQ (softClip (-x), -softClip (x)) << x;
}

TEST (Filters, MagnitudeOfALowPass)
{
    Biquad s;
    designLowPass (s, fs, 1000.0, 0.70710678);
    EXPECT_NEAR (biquadMagnitudeDb (s, 0.0, fs), 0.0, 1e-9);
    // At its cut-off this low-pass has a gain equal to its Q, and 20 log10 (0.7071) is -3.0103 dB.
    EXPECT_NEAR (biquadMagnitudeDb (s, 1000.0, fs), -3.0103, 1e-3);
    EXPECT_EQ (biquadMagnitudeDb (s, 24000.0, fs), -200.0); // the zero at Nyquist hits the floor
}
