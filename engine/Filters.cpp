/*
 * Computes filter coefficients with bilinear designs: second-order ones for Biquad, first-order
 * ones for OnePole, rounded to float. The design functions write coefficients only and leave the
 * filter states alone, so a running filter can be redesigned between blocks. Frequencies are first
 * clamped into a range the formulas can handle. designEqBand chooses among the second-order
 * shapes, and biquadMagnitudeDb goes the other way, from finished coefficients to the response.
 */
#include "engine/Filters.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr double pi = 3.14159265358979323846;

struct Angle
{
    double cosW, sinW;
};

// Below 10 Hz the sections gain nothing audible and only lose precision;
// above 0.49 fs the bilinear designs fall apart.
Angle clampedAngle (double sampleRate, double frequency) noexcept
{
    const double f = frequency < 10.0 ? 10.0 : std::min (frequency, 0.49 * sampleRate);
    const double w = 2.0 * pi * f / sampleRate;
    return { std::cos (w), std::sin (w) };
}

void setNormalised (Biquad& s, double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // Dividing by a0 makes the leading denominator term 1, which biquadMagnitudeDb counts on when
    // it starts its denominator with 1.0.
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
}

double shelfAlpha (double sinW, double a, double slope) noexcept
{
    // At slope 1 the first product vanishes. For slopes in (0, 1] the root's argument is at least
    // 2; above 1 a large gain could turn it negative.
    return sinW / 2.0 * std::sqrt ((a + 1.0 / a) * (1.0 / slope - 1.0) + 2.0);
}

double clampFirstOrder (double sampleRate, double frequency) noexcept
{
    // The upper limit keeps the callers' tangent moderate: at 0.49 of the rate it is about 31.8,
    // near half the rate it would run away.
    return std::clamp (frequency, 1.0, 0.49 * sampleRate);
}
} // namespace

void designHighPass (Biquad& s, double sampleRate, double frequency, double q) noexcept
{
    const auto [c, sn] = clampedAngle (sampleRate, frequency);
    const double alpha = sn / (2.0 * q);
    setNormalised (s, (1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void designLowPass (Biquad& s, double sampleRate, double frequency, double q) noexcept
{
    const auto [c, sn] = clampedAngle (sampleRate, frequency);
    const double alpha = sn / (2.0 * q);
    setNormalised (s, (1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

void designPeak (Biquad& s, double sampleRate, double frequency, double q, double gainDb) noexcept
{
    const auto [c, sn] = clampedAngle (sampleRate, frequency);
    // Dividing by 40 makes a the square root of the linear gain. At the centre a above and 1 / a
    // below combine to the full gain: 4 dB gives a = 1.259 and a * a = 1.585.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double alpha = sn / (2.0 * q);
    setNormalised (s, 1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

void designLowShelf (Biquad& s, double sampleRate, double frequency, double gainDb, double slope) noexcept
{
    const auto [c, sn] = clampedAngle (sampleRate, frequency);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double beta = 2.0 * std::sqrt (a) * shelfAlpha (sn, a, slope);
    setNormalised (s, a * ((a + 1.0) - (a - 1.0) * c + beta), 2.0 * a * ((a - 1.0) - (a + 1.0) * c),
                   a * ((a + 1.0) - (a - 1.0) * c - beta), (a + 1.0) + (a - 1.0) * c + beta,
                   -2.0 * ((a - 1.0) + (a + 1.0) * c), (a + 1.0) + (a - 1.0) * c - beta);
}

void designHighShelf (Biquad& s, double sampleRate, double frequency, double gainDb, double slope) noexcept
{
    const auto [c, sn] = clampedAngle (sampleRate, frequency);
    const double a = std::pow (10.0, gainDb / 40.0);
    const double beta = 2.0 * std::sqrt (a) * shelfAlpha (sn, a, slope);
    // The low shelf with the signs of c and of both middle coefficients turned, which moves the
    // gain from the bottom of the band to the top.
    setNormalised (s, a * ((a + 1.0) + (a - 1.0) * c + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                   a * ((a + 1.0) + (a - 1.0) * c - beta), (a + 1.0) - (a - 1.0) * c + beta,
                   2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - beta);
}

void designEqBand (Biquad& s, double sampleRate, int band, double frequency, double gainDb, double q) noexcept
{
    if (band == 0 || band == 4)
    {
        // The outer bands read q as a shelf slope: 0.7 stays 0.7, 3 becomes 1, and 0 becomes 0.3,
        // which keeps shelfAlpha from dividing by zero.
        const double slope = std::max (std::min (q, 1.0), 0.3);
        if (band == 0)
            designLowShelf (s, sampleRate, frequency, gainDb, slope);
        else
            designHighShelf (s, sampleRate, frequency, gainDb, slope);
        return;
    }
    designPeak (s, sampleRate, frequency, std::max (q, 0.1), gainDb);
}

void designOnePoleHighPass (OnePole& s, double sampleRate, double frequency) noexcept
{
    const double k = std::tan (pi * clampFirstOrder (sampleRate, frequency) / sampleRate);
    s.b0 = (float) (1.0 / (1.0 + k));
    s.b1 = (float) (-1.0 / (1.0 + k));
    s.a1 = (float) ((k - 1.0) / (k + 1.0));
}

void designOnePoleLowPass (OnePole& s, double sampleRate, double frequency) noexcept
{
    const double k = std::tan (pi * clampFirstOrder (sampleRate, frequency) / sampleRate);
    // a1 equals that of the high-pass at the same frequency, and before rounding the two outputs
    // add up to the input.
    s.b0 = (float) (k / (1.0 + k));
    s.b1 = (float) (k / (1.0 + k));
    s.a1 = (float) ((k - 1.0) / (k + 1.0));
}

void designFirstOrderLowShelf (OnePole& s, double sampleRate, double frequency, double gainDb) noexcept
{
    const double k = std::tan (pi * clampFirstOrder (sampleRate, frequency) / sampleRate);
    // m is the square root of the linear gain; m above and 1 / m below give the full gain at DC
    // and unity at the top.
    const double m = std::sqrt (std::pow (10.0, gainDb / 20.0));
    const double d = 1.0 + k / m;
    s.b0 = (float) ((m * k + 1.0) / d);
    s.b1 = (float) ((m * k - 1.0) / d);
    s.a1 = (float) ((k / m - 1.0) / d);
}

void designFirstOrderHighShelf (OnePole& s, double sampleRate, double frequency, double gainDb) noexcept
{
    const double k = std::tan (pi * clampFirstOrder (sampleRate, frequency) / sampleRate);
    const double l = std::sqrt (std::pow (10.0, gainDb / 20.0));
    const double d = k + 1.0 / l;
    s.b0 = (float) ((k + l) / d);
    s.b1 = (float) ((k - l) / d);
    s.a1 = (float) ((k - 1.0 / l) / d);
}

double biquadMagnitudeDb (const Biquad& s, double frequency, double sampleRate) noexcept
{
    const double w = 2.0 * pi * frequency / sampleRate;
    const double c1 = std::cos (w), s1 = std::sin (w);
    const double c2 = std::cos (2.0 * w), s2 = std::sin (2.0 * w);
    const double nr = s.b0 + s.b1 * c1 + s.b2 * c2;
    const double ni = -(s.b1 * s1 + s.b2 * s2);
    const double dr = 1.0 + s.a1 * c1 + s.a2 * c2;
    const double di = -(s.a1 * s1 + s.a2 * s2);
    const double ratio = (nr * nr + ni * ni) / std::max (dr * dr + di * di, 1e-20);
    // The floor of 1e-20 limits the reading to -200 dB, so a perfect null gives that instead of
    // minus infinity.
    return 10.0 * std::log10 (std::max (ratio, 1e-20));
}

} // namespace vrig
