/*
 * Turns knob positions into filter coefficients and works out the gain those settings give.
 * ToneStack::update compares the knobs with the last designed set; on a change the passive type
 * goes through analogStack and designNetwork, while the other types fill the five biquads through
 * designSections. setSampleRate and setModel only mark the design as stale, so the coefficients
 * stay as they are until the next update. toneStackResponseDb reuses analogStack and
 * designSections, which keeps its result tied to the formulas behind the audio filters.
 */
#include "engine/ToneStack.h"

#include "engine/AmpModels.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr MidFrequency midFrequencies[numMidFrequencies] = {
    { 220.0, "220 Hz" }, { 450.0, "450 Hz" }, { 800.0, "800 Hz" }, { 1600.0, "1.6 kHz" }, { 3000.0, "3 kHz" },
};

// Analog transfer function of the passive network (Yeh and Smith):
// (b1 s + b2 s^2 + b3 s^3) / (1 + a1 s + a2 s^2 + a3 s^3).
struct AnalogStack
{
    double b1, b2, b3, a1, a2, a3;
};

AnalogStack analogStack (const ToneStackComponents& p, const ToneKnobs& knobs) noexcept
{
    // Clamping keeps the polynomials below within the pots' travel. The bass taper never reaches
    // zero: knob 0 gives exp(-3.4) = 0.033, knob 0.5 gives 0.183 and knob 1 gives 1.
    const double t = (double) clamp01 (knobs.treble);
    const double m = (double) clamp01 (knobs.mid);
    // The bass pot's logarithmic taper.
    const double l = std::exp (((double) clamp01 (knobs.bass) - 1.0) * 3.4);
    const double R1 = p.r1, R2 = p.r2, R3 = p.r3, R4 = p.r4, C1 = p.c1, C2 = p.c2, C3 = p.c3;

    AnalogStack a {};
    a.b1 = t * C1 * R1 + m * C3 * R3 + l * (C1 * R2 + C2 * R2) + (C1 * R3 + C2 * R3);
    // The R3 * R3 products appear once with -m * m and once with +m, so they scale as m (1 - m):
    // zero at both ends of the middle pot and largest, 0.25, at its centre. The same pairing
    // returns in b3, a2 and a3, so the two halves must be edited together.
    a.b2 = t * (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
        + m * (C1 * C3 * R1 * R3 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
        + l * (C1 * C2 * R1 * R2 + C1 * C2 * R2 * R4 + C1 * C3 * R2 * R4)
        + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) + (C1 * C2 * R1 * R3 + C1 * C2 * R3 * R4 + C1 * C3 * R3 * R4);
    a.b3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4)
        - m * m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4)
        + m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4) + t * C1 * C2 * C3 * R1 * R3 * R4
        - t * m * C1 * C2 * C3 * R1 * R3 * R4 + t * l * C1 * C2 * C3 * R1 * R2 * R4;
    // No denominator term contains t: the treble knob moves the zeros only, while bass and middle
    // also move the poles.
    a.a1 = (C1 * R1 + C1 * R3 + C2 * R3 + C2 * R4 + C3 * R4) + m * C3 * R3 + l * (C1 * R2 + C2 * R2);
    a.a2 = m * (C1 * C3 * R1 * R3 - C2 * C3 * R3 * R4 + C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
        + l * m * (C1 * C3 * R2 * R3 + C2 * C3 * R2 * R3) - m * m * (C1 * C3 * R3 * R3 + C2 * C3 * R3 * R3)
        + l * (C1 * C2 * R2 * R4 + C1 * C2 * R1 * R2 + C1 * C3 * R2 * R4 + C2 * C3 * R2 * R4)
        + (C1 * C2 * R1 * R4 + C1 * C3 * R1 * R4 + C1 * C2 * R3 * R4 + C1 * C2 * R1 * R3 + C1 * C3 * R3 * R4
           + C2 * C3 * R3 * R4);
    a.a3 = l * m * (C1 * C2 * C3 * R1 * R2 * R3 + C1 * C2 * C3 * R2 * R3 * R4)
        - m * m * (C1 * C2 * C3 * R1 * R3 * R3 + C1 * C2 * C3 * R3 * R3 * R4)
        + m * (C1 * C2 * C3 * R3 * R3 * R4 + C1 * C2 * C3 * R1 * R3 * R3 - C1 * C2 * C3 * R1 * R3 * R4)
        + l * C1 * C2 * C3 * R1 * R2 * R4 + C1 * C2 * C3 * R1 * R3 * R4;
    return a;
}

// Bilinear transform without prewarping, s = c (1 - z^-1) / (1 + z^-1).
void designNetwork (ThirdOrderSection& s, const AnalogStack& a, double sampleRate) noexcept
{
    // Row k holds the coefficients of (1 - z^-1)^k (1 + z^-1)^(3 - k) in rising powers of z^-1.
    // They come from multiplying numerator and denominator by (1 + z^-1)^3, which clears the
    // fractions. For k = 1, (1 - z^-1)(1 + z^-1)^2 gives 1, 1, -1, -1.
    static constexpr double expand[4][4] = { { 1, 3, 3, 1 }, { 1, 1, -1, -1 }, { 1, -1, -1, 1 }, { 1, -3, 3, -1 } };
    const double c = 2.0 * sampleRate;
    const double cPow[4] = { 1.0, c, c * c, c * c * c };
    // The zero constant term means the network blocks DC; the transform keeps this, since b0 + b1
    // + b2 + b3 comes to 0.
    const double num[4] = { 0.0, a.b1, a.b2, a.b3 };
    const double den[4] = { 1.0, a.a1, a.a2, a.a3 };
    double b[4], d[4];
    for (int j = 0; j < 4; ++j)
    {
        b[j] = 0.0;
        d[j] = 0.0;
        for (int k = 0; k < 4; ++k)
        {
            b[j] += num[k] * cPow[k] * expand[k][j];
            d[j] += den[k] * cPow[k] * expand[k][j];
        }
    }
    // ThirdOrderSection::process assumes a leading denominator coefficient of 1, hence the
    // division by d[0]. The states s1 to s3 are left alone, so a knob move does not restart the
    // filter.
    s.b0 = b[0] / d[0];
    s.b1 = b[1] / d[0];
    s.b2 = b[2] / d[0];
    s.b3 = b[3] / d[0];
    s.a1 = d[1] / d[0];
    s.a2 = d[2] / d[0];
    s.a3 = d[3] / d[0];
}

// Centres the knob: 0.5 gives 0, and the ends give -0.5 and 0.5, so a factor of 30 means a range
// of -15 to +15 dB.
double offset (float knob) noexcept { return (double) clamp01 (knob) - 0.5; }

void designMidSweep (Biquad* s, const ToneKnobs& k, double fs) noexcept
{
    const double bassDb = offset (k.bass) * 30.0;
    const double mid = offset (k.mid);
    designLowShelf (s[0], fs, 60.0, bassDb, 0.8);
    // The middle band is asymmetric: full boost is 0.5 * 24 = +12 dB, full cut is -0.5 * 30 = -15
    // dB. Both branches meet at 0 dB, so the knob has no jump at its centre.
    designPeak (s[1], fs, midFrequency (k.midFreqIndex).hz, 0.9, mid >= 0.0 ? mid * 24.0 : mid * 30.0);
    designHighShelf (s[2], fs, 4500.0, offset (k.treble) * 30.0, 0.8);
    if (k.ultraLo)
    {
        designPeak (s[3], fs, 500.0, 0.6, -12.0);
        // Replaces the shelf designed above with one 3 dB higher, so full bass becomes 15 + 3 = 18
        // dB.
        designLowShelf (s[0], fs, 60.0, bassDb + 3.0, 0.8);
    }
    else
    {
        // processAs<midSweep> runs all five sections, so a switch that is off must overwrite its
        // section; otherwise the filter from its last on position would stay in the path.
        setIdentity (s[3]);
    }
    if (k.ultraHi)
        designHighShelf (s[4], fs, 8000.0, 9.0, 0.7);
    else
        setIdentity (s[4]);
}

void designThreeBand (Biquad* s, const ToneKnobs& k, double fs) noexcept
{
    designLowShelf (s[0], fs, 100.0, offset (k.bass) * 24.0, 0.7);
    designPeak (s[1], fs, 600.0, 0.7, offset (k.mid) * 12.0);
    designHighShelf (s[2], fs, 2500.0, offset (k.treble) * 24.0, 0.7);
    // The audio path skips these two, but toneStackResponseDb sums all five sections and needs
    // them neutral.
    setIdentity (s[3]);
    setIdentity (s[4]);
}

void designSections (Biquad* s, int32_t type, const ToneKnobs& k, double fs) noexcept
{
    // Any type other than midSweep lands in the three-band design, matching the default case of
    // ToneStack::process.
    if (type == ToneStack::midSweep)
        designMidSweep (s, k, fs);
    else
        designThreeBand (s, k, fs);
}
} // namespace

const MidFrequency& midFrequency (int index) noexcept
{
    return midFrequencies[std::clamp (index, 0, numMidFrequencies - 1)];
}

ToneStackComponents stackComponents (const AmpModel& model) noexcept
{
    return { model.r1, model.r2, model.r3, model.r4, model.c1, model.c2, model.c3 };
}

void ToneStack::setSampleRate (double fs) noexcept
{
    sampleRate = fs;
    needsDesign = true;
}

void ToneStack::setModel (int32_t stackType, const ToneStackComponents& components) noexcept
{
    type = stackType;
    parts = components;
    needsDesign = true;
}

bool ToneStack::update (const ToneKnobs& k) noexcept
{
    // The comparison is with the last designed knobs, not the last ones passed in, so slow drift
    // still adds up: steps of 0.00004 trigger a redesign on the third call, at 0.00012.
    const bool unchanged = ! needsDesign && std::fabs (k.bass - designed.bass) < 0.0001f
        && std::fabs (k.mid - designed.mid) < 0.0001f && std::fabs (k.treble - designed.treble) < 0.0001f
        && k.midFreqIndex == designed.midFreqIndex && k.ultraLo == designed.ultraLo && k.ultraHi == designed.ultraHi;
    if (unchanged)
        return false;

    designed = k;
    needsDesign = false;
    // Only the active form is designed. The other keeps old coefficients, which is harmless
    // because a type change goes through setModel and forces a new design.
    if (type == passive)
        designNetwork (network, analogStack (parts, k), sampleRate);
    else
        designSections (sections, type, k, sampleRate);
    return true;
}

void ToneStack::reset() noexcept
{
    network.reset();
    for (auto& s : sections)
        s.reset();
}

double toneStackResponseDb (int32_t stackType, const ToneStackComponents& components, const ToneKnobs& knobs,
                            double frequencyHz, double sampleRate) noexcept
{
    if (stackType == ToneStack::passive)
    {
        const auto a = analogStack (components, knobs);
        const double w = 2.0 * pi * frequencyHz;
        const double w2 = w * w, w3 = w2 * w;
        // s = jw: s^2 = -w^2, s^3 = -j w^3.
        const double numRe = -a.b2 * w2, numIm = a.b1 * w - a.b3 * w3;
        const double denRe = 1.0 - a.a2 * w2, denIm = a.a1 * w - a.a3 * w3;
        const double magnitude = std::sqrt ((numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm));
        // The floor limits the result to -240 dB and avoids the logarithm of zero at 0 Hz, where
        // the numerator vanishes.
        return 20.0 * std::log10 (std::max (magnitude, 1e-12));
    }

    Biquad s[5];
    designSections (s, stackType, knobs, sampleRate);
    double db = 0.0;
    // The sections run in series, so their gains multiply and their decibels add.
    for (const auto& section : s)
        db += biquadMagnitudeDb (section, frequencyHz, sampleRate);
    return db;
}

double toneStackNormalisationDb (const AmpModel& model, double sampleRate) noexcept
{
    const ToneKnobs noon { 0.5f, 0.5f, 0.5f, 2, false, false };
    const auto components = stackComponents (model);
    double loudest = -100.0;
    // Samples 39 points, each 12 % above the last, from 80 Hz to about 5.93 kHz; the next would
    // pass 6 kHz and ends the loop. A peak between two points can read slightly low.
    for (int k = 0;; ++k)
    {
        const double f = 80.0 * std::pow (1.12, k);
        if (f >= 6000.0)
            break;
        loudest = std::max (loudest, toneStackResponseDb (model.stackType, components, noon, f, sampleRate));
    }
    return loudest;
}

} // namespace vrig
