#pragma once
// The filter kit shared by the engine stages and the editor's response
// curves. Design functions are pure: they only write coefficients.
#include <cmath>

namespace vrig
{

// Q of a second-order Butterworth section, 1 / sqrt (2).
constexpr double butterworthQ = 0.70710678;

struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;

    // Transposed direct form II in 64 bits: low corners at four times the
    // host rate put the poles very close to the unit circle.
    inline double process (double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0; }
};

// Passes the signal unchanged; like the designs, it keeps the states.
inline void setIdentity (Biquad& s) noexcept
{
    s.b0 = 1.0;
    s.b1 = s.b2 = s.a1 = s.a2 = 0.0;
}

struct OnePole
{
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    float s = 0.0f;

    inline float process (float x) noexcept
    {
        const float y = b0 * x + s;
        s = b1 * x - a1 * y;
        return y;
    }

    void reset() noexcept { s = 0.0f; }
};

void designHighPass (Biquad&, double sampleRate, double frequency, double q) noexcept;
void designLowPass (Biquad&, double sampleRate, double frequency, double q) noexcept;
void designPeak (Biquad&, double sampleRate, double frequency, double q, double gainDb) noexcept;
void designLowShelf (Biquad&, double sampleRate, double frequency, double gainDb, double slope) noexcept;
void designHighShelf (Biquad&, double sampleRate, double frequency, double gainDb, double slope) noexcept;
// Band 0 is a low shelf, band 4 a high shelf, bands 1..3 are peaks.
void designEqBand (Biquad&, double sampleRate, int band, double frequency, double gainDb, double q) noexcept;

void designOnePoleHighPass (OnePole&, double sampleRate, double frequency) noexcept;
void designOnePoleLowPass (OnePole&, double sampleRate, double frequency) noexcept;
void designFirstOrderLowShelf (OnePole&, double sampleRate, double frequency, double gainDb) noexcept;
void designFirstOrderHighShelf (OnePole&, double sampleRate, double frequency, double gainDb) noexcept;

// Attack when the input rises strictly above the envelope, release otherwise.
inline void followEnvelope (float& env, float x, float attackCoef, float releaseCoef) noexcept
{
    const float k = x > env ? attackCoef : releaseCoef;
    env = (env - x) * k + x;
}

// The power amp's saturator under supply sag: with j = p / sag and
// o = n j (n = 1 above zero, negativeScale below), the output is
// sag o / (n sqrt(o^2 + 1)). Multiplied out it needs one square root and one
// division, which matters because the sag envelope feeds back through it
// every sample.
inline float sagSaturate (float p, float sag, float negativeScale) noexcept
{
    const float np = p >= 0.0f ? p : negativeScale * p;
    return p * sag / std::sqrt (np * np + sag * sag);
}

// Rational cubic saturator: unity slope at zero, flat at +-1 beyond +-3.
inline float softClip (float x) noexcept
{
    if (x > 3.0f)
        return 1.0f;
    if (x < -3.0f)
        return -1.0f;
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Power response of one section in dB; a cascade sums its sections.
double biquadMagnitudeDb (const Biquad&, double frequency, double sampleRate) noexcept;

} // namespace vrig
