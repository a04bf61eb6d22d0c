/*
 * Turns one set of engine settings into filter coefficients, then answers for a single frequency
 * how many decibels the amp, the cabinet and the post EQ add there. update has to run before the
 * three queries; they just read what it stored, so one update serves a whole sweep of frequencies.
 * The tone stack, presence and depth are worked out at four times the base rate, while the graphic
 * EQ, the cabinet cuts and the post EQ use the base rate. The free functions on a sampled cabinet
 * curve need no update.
 */
#include "editor/ResponseCurves.h"

#include "engine/AmpModels.h"
#include "engine/GraphicEq.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// The amp head runs oversampled by this factor.
constexpr double ampOversampling = 4.0;

// The engine skips a band this close to 0 dB, so it is not drawn either.
constexpr double flatBandDb = 0.01;

const double logThousand = std::log (1000.0);

double clamp01 (double x) noexcept { return std::min (1.0, std::max (0.0, x)); }

double limit (double x, double low, double high) noexcept { return std::min (high, std::max (low, x)); }

// Where a frequency lies on the curve's 20 Hz ... 20 kHz logarithmic axis, 0 ... 1.
double logPosition (double frequency) noexcept { return std::log (frequency / 20.0) / logThousand; }
} // namespace

// A host rate of 0 becomes 8000, so callers can divide by the result.
double curveSampleRate (double hostRate) noexcept { return std::max (hostRate, 8000.0); }

void ResponseCurves::update (const EngineSettings& s, double hostRate) noexcept
{
    rate = curveSampleRate (hostRate);
    ampRate = ampOversampling * rate;

    const auto& model = ampModelInfo (s.ampModel);
    stackType = model.stackType;
    stackParts = stackComponents (model);
    // A knob at 7.5 becomes 0.75; settings outside 0 to 10 stop at the ends.
    knobs = { (float) clamp01 (s.ampBass * 0.1),
              (float) clamp01 (s.ampMid * 0.1),
              (float) clamp01 (s.ampTreble * 0.1),
              s.ampMidFreq,
              s.ampUltraLo,
              s.ampUltraHi };
    // The normalisation scans the whole stack: only redone for a new model or rate.
    if (s.ampModel != normalisedModel || ampRate != normalisedRate)
    {
        stackNormalisationDb = toneStackNormalisationDb (model, ampRate);
        normalisedModel = s.ampModel;
        normalisedRate = ampRate;
    }
    designHighShelf (presence, ampRate, model.presenceHz, clamp01 (s.ampPresence * 0.1) * model.presenceMaxDb, 0.7);
    designPeak (depth, ampRate, model.depthHz, 0.8, clamp01 (s.ampDepth * 0.1) * model.depthMaxDb);

    geqOn = s.geqOn;
    const float geqGains[numBands] = { s.geq1, s.geq2, s.geq3, s.geq4, s.geq5 };
    for (int b = 0; b < numBands; ++b)
    {
        if (std::fabs (geqGains[b]) < flatBandDb)
            setIdentity (geq[b]);
        else
            designPeak (geq[b], rate, GraphicEq::centres[b], GraphicEq::bandQ, geqGains[b]);
    }

    // The cabinet stage switches a cut off at the ends of its range.
    lowCutOn = s.cabLowCut > 20.5f;
    // A cut that is off keeps its old coefficients, so cabinetDb has to test the flag before it
    // evaluates the filter.
    highCutOn = s.cabHighCut < 19999.0f;
    if (lowCutOn)
        designHighPass (lowCut, rate, s.cabLowCut, 0.7071);
    if (highCutOn)
        designLowPass (highCut, rate, s.cabHighCut, 0.7071);

    eqOn = s.eqOn;
    for (int b = 0; b < numBands; ++b)
    {
        if (std::fabs (s.eqGain[b]) < flatBandDb)
            setIdentity (eq[b]);
        else
            designEqBand (eq[b], rate, b, s.eqFreq[b], s.eqGain[b], s.eqQ[b]);
    }
}

double ResponseCurves::ampDb (double f) const noexcept
{
    // Decibels of stages in series add up. Each filter is evaluated at the rate it was designed
    // for; mixing up ampRate and rate would shift its curve along the frequency axis.
    double db = toneStackResponseDb (stackType, stackParts, knobs, f, ampRate) - stackNormalisationDb;
    db += biquadMagnitudeDb (presence, f, ampRate);
    db += biquadMagnitudeDb (depth, f, ampRate);
    if (geqOn)
        for (const auto& band : geq)
            db += biquadMagnitudeDb (band, f, rate);
    return limit (db, -40.0, 40.0);
}

double ResponseCurves::cabinetDb (double f, const ResponseCurve& cabinetCurve) const noexcept
{
    double db = responseCurveAt (cabinetCurve, f);
    if (lowCutOn)
        db += biquadMagnitudeDb (lowCut, f, rate);
    if (highCutOn)
        db += biquadMagnitudeDb (highCut, f, rate);
    return limit (db, -60.0, 40.0);
}

double ResponseCurves::postEqDb (double f) const noexcept
{
    if (! eqOn)
        return 0.0;
    double db = 0.0;
    for (const auto& band : eq)
        db += biquadMagnitudeDb (band, f, rate);
    return limit (db, -40.0, 40.0);
}

void centreOnMidBand (ResponseCurve& curve) noexcept
{
    // The points are evenly spaced in log frequency, so every octave of the mid band weighs about
    // the same in the mean.
    double sum = 0.0;
    int count = 0;
    for (int j = 0; j < responsePoints; ++j)
    {
        const double f = 20.0 * std::pow (1000.0, j / (double) (responsePoints - 1));
        if (f >= 200.0 && f <= 4000.0)
        {
            sum += curve[(size_t) j];
            ++count;
        }
    }
    const float mean = count > 0 ? (float) (sum / count) : 0.0f;
    for (auto& v : curve)
        v -= mean;
}

double responseCurveAt (const ResponseCurve& curve, double f) noexcept
{
    const double position = logPosition (f) * (responsePoints - 1);
    // Beyond either end the outermost segment carries on.
    const int j = position >= 0.0 ? (int) std::min (position, (double) responsePoints - 2) : 0;
    // At 632.5 Hz the position is 79.5, so the result lies halfway between points 79 and 80. At 20
    // kHz j stops at 158 and t is 1, which gives the last point without reading past the array.
    const double t = position - j;
    return curve[(size_t) j] + (curve[(size_t) j + 1] - curve[(size_t) j]) * t;
}

} // namespace vrig
