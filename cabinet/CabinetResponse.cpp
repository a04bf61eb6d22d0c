#include "cabinet/CabinetResponse.h"

#include "engine/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr double twoPi = 6.283185307179586476925;

// The building blocks as power ratios: the model multiplies them and takes
// one logarithm per group instead of one per term.
double highPass2Power (double f, double f0, double qSquared) noexcept
{
    const double x = f / f0, x2 = x * x, d = 1.0 - x2;
    return x2 * x2 / (x2 / qSquared + d * d) + 1e-30;
}

double lowPass2Power (double f, double f0, double qSquared) noexcept
{
    const double x = f / f0, x2 = x * x, d = 1.0 - x2;
    return 1.0 / (x2 / qSquared + d * d);
}

double highPass1Power (double f, double f0) noexcept
{
    const double x = f / f0, x2 = x * x;
    return x2 / (x2 + 1.0) + 1e-30;
}
} // namespace

double highPass2Db (double f, double f0, double qSquared) noexcept
{
    return 10.0 * std::log10 (highPass2Power (f, f0, qSquared));
}

double lowPass2Db (double f, double f0, double qSquared) noexcept
{
    return 10.0 * std::log10 (lowPass2Power (f, f0, qSquared));
}

double highPass1Db (double f, double f0) noexcept { return 10.0 * std::log10 (highPass1Power (f, f0)); }

double peakingDb (double f, double f0, double gainDb, double q) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double x = f / f0, d = 1.0 - x * x;
    const double num = x * a / q, den = x / (a * q);
    return 10.0 * std::log10 ((d * d + num * num) / (d * d + den * den));
}

Placement placementFor (float position, float distanceCm) noexcept
{
    const double d = std::clamp ((double) distanceCm, 1.0, 100.0);
    Placement pl;
    pl.p = std::clamp (position, 0.0f, 1.0f);
    pl.r = d * 0.01;
    pl.nd = std::log (d) / std::log (100.0);
    return pl;
}

CabinetResponseModel::Band CabinetResponseModel::makeBand (double f0, double gainDb, double q) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    return { f0, a / q, 1.0 / (a * q) };
}

// A fixed cluster of random peaking bands between 900 Hz and 9 kHz, the
// cone's break-up; bands below 2.5 kHz are scaled down with frequency.
void CabinetResponseModel::makeRipple (Band* bands, uint32_t seed, double amount) noexcept
{
    Xorshift32 rng (seed);
    for (int i = 0; i < rippleBands; ++i)
    {
        const double fc = 900.0 * std::pow (10.0, (double) rng.nextUniform());
        const double g = (2.0 * (double) rng.nextUniform() - 1.0) * amount * std::min (fc / 2500.0, 1.0);
        const double q = 7.0 * (double) rng.nextUniform() + 3.0;
        bands[i] = makeBand (fc, g, q);
    }
}

void CabinetResponseModel::multiplyBand (double* power, const double* f, int count, const Band& b) noexcept
{
    for (int i = 0; i < count; ++i)
        power[i] *= bandPower (f[i], b);
}

// Each band stays within a few dB, so the product cannot leave the range
// of a double.
void CabinetResponseModel::addRippleDb (double* db, const double* f, int count, const Band* bands,
                                        double weight) noexcept
{
    double product[chunk];
    std::fill (product, product + count, 1.0);
    for (int b = 0; b < rippleBands; ++b)
        multiplyBand (product, f, count, bands[b]);
    for (int i = 0; i < count; ++i)
        db[i] += weight * (10.0 * std::log10 (product[i]));
}

CabinetResponseModel::CabinetResponseModel (const CabinetModel& c, const MicModel& m, const Placement& pl) noexcept
    : cab (c), mic (m), place (pl)
{
    const double towardsCentre = 1.0 - 0.5 * place.nd;
    const float d = std::clamp ((float) towardsCentre * place.p, 0.0f, 1.0f);
    offAxis = d;
    onAxis = 1.0f - d;
    beamHz = 9500.0 * std::pow (2600.0 / 9500.0, offAxis);
    const double rippleAmount = towardsCentre * cab.breakupDb;

    for (int i = 0; i < 5; ++i)
        cabPeaks[i] = makeBand (cab.peaks[i].freqHz, cab.peaks[i].gainDb, cab.peaks[i].q);
    for (const auto& band : mic.peaks)
        if (band.gainDb != 0.0)
            micPeaks[numMicPeaks++] = makeBand (band.freqHz, band.gainDb, band.q);

    presence = makeBand (3500.0, 3.0 * onAxis * onAxis, 1.5);
    edgeBody = makeBand (300.0, 2.5 * offAxis, 0.8);
    edgeNotch = makeBand (1600.0 + 700.0 * offAxis, -4.0 * offAxis, 4.0);
    makeRipple (edgeRipple, 7u * cab.breakupSeed + 3u, rippleAmount);
    makeRipple (centreRipple, cab.breakupSeed, rippleAmount);
}

double CabinetResponseModel::db (double f) const noexcept
{
    double out = 0.0;
    fillDb (&f, &out, 1);
    return out;
}

void CabinetResponseModel::fillDb (const double* frequencies, double* db, int count) const noexcept
{
    for (int start = 0; start < count; start += chunk)
        fillChunk (frequencies + start, db + start, std::min (chunk, count - start));
}

// Term by term over a run of frequencies, so that every loop is free of
// calls and runs in vectors. Everything but the weighted ripple and the
// proximity lift is one product of power ratios: a few dozen dB per term
// at most, far from the limits of a double.
void CabinetResponseModel::fillChunk (const double* f, double* db, int count) const noexcept
{
    // Woofer body and its treble roll-off.
    double power[chunk], treble[chunk];
    for (int i = 0; i < count; ++i)
        power[i] = highPass2Power (f[i], cab.resonanceHz, cab.resonanceQ * cab.resonanceQ);
    if (cab.openBackHz > 0.0)
        for (int i = 0; i < count; ++i)
            power[i] *= highPass1Power (f[i], cab.openBackHz);
    for (const auto& band : cabPeaks)
        multiplyBand (power, f, count, band);

    for (int i = 0; i < count; ++i)
        treble[i] = lowPass2Power (f[i], cab.coneLowPassHz, cab.coneLowPassQ * cab.coneLowPassQ)
            * lowPass2Power (f[i], cab.topLowPassHz, 0.36);
    if (cab.hasHorn)
    {
        constexpr double minus5Db = 0.31622776601683794;
        for (int i = 0; i < count; ++i)
            treble[i] += highPass2Power (f[i], 4000.0, 0.49) * minus5Db * lowPass2Power (f[i], 13000.0, 0.49);
    }

    // Microphone, beaming and break-up; a zero weight skips its ripple set
    // (0 times a finite sum adds nothing).
    for (int i = 0; i < count; ++i)
        power[i] = power[i] * treble[i] * highPass2Power (f[i], mic.highPassHz, 0.36)
            * lowPass2Power (f[i], mic.lowPassHz, mic.lowPassQ * mic.lowPassQ) * bandPower (f[i], presence)
            * lowPass2Power (f[i], beamHz, 0.49);
    multiplyBand (power, f, count, edgeBody);
    multiplyBand (power, f, count, edgeNotch);
    for (int m = 0; m < numMicPeaks; ++m)
        multiplyBand (power, f, count, micPeaks[m]);
    for (int i = 0; i < count; ++i)
        db[i] = 10.0 * std::log10 (power[i]);
    if (offAxis != 0.0)
        addRippleDb (db, f, count, edgeRipple, offAxis);
    if (onAxis != 0.0)
        addRippleDb (db, f, count, centreRipple, onAxis);

    for (int i = 0; i < count; ++i)
    {
        // Proximity bass lift relative to a 4 cm reference.
        const double k = 343.0 / (twoPi * std::max (10.0, f[i]));
        const double kr = k / place.r, kRef = k / 0.04;
        const double prox = std::clamp (10.0 * std::log10 ((1.0 + kr * kr) / (1.0 + kRef * kRef)), -14.0, 12.0);
        const double f2 = f[i] * f[i];
        db[i] += prox * mic.proximity - 3.0 * place.nd * f2 / (f2 + 3.6e7);
    }
}

double cabinetResponseDb (double f, const CabinetModel& c, const MicModel& m, const Placement& pl) noexcept
{
    return CabinetResponseModel (c, m, pl).db (f);
}

} // namespace vrig
