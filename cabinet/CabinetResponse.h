#pragma once
// Magnitude model of a cabinet row heard through a microphone row at a
// given placement, in dB at any frequency. All terms are analog prototype
// responses evaluated in double precision.
#include "cabinet/CabinetTables.h"

namespace vrig
{

// Building blocks, each 10*log10 of a power ratio; x = f / f0.
double highPass2Db (double f, double f0, double qSquared) noexcept;
double lowPass2Db (double f, double f0, double qSquared) noexcept;
double highPass1Db (double f, double f0) noexcept;
double peakingDb (double f, double f0, double gainDb, double q) noexcept;

// Placement values derived once per impulse: p is the position across the
// cone (0 centre .. 1 edge), r the distance in metres, nd the normalised
// log distance (0 at 1 cm, 1 at 100 cm).
struct Placement
{
    float p;
    double r, nd;
};

Placement placementFor (float position, float distanceCm) noexcept;

// The whole model with its per-placement constants (ripple bands, beam
// corner, off-axis amount) worked out once, so that evaluating it over an
// FFT grid costs only the per-frequency terms.
class CabinetResponseModel
{
public:
    CabinetResponseModel (const CabinetModel&, const MicModel&, const Placement&) noexcept;

    double db (double f) const noexcept;
    // db (f) for count frequencies at once.
    void fillDb (const double* frequencies, double* db, int count) const noexcept;

private:
    struct Band
    {
        double f0, aOverQ, oneOverAQ;
    };
    static Band makeBand (double f0, double gainDb, double q) noexcept;
    // Inline so that the loops over frequencies keep it in their vectors.
    static double bandPower (double f, const Band& b) noexcept
    {
        const double x = f / b.f0, d = 1.0 - x * x;
        const double num = x * b.aOverQ, den = x * b.oneOverAQ;
        return (d * d + num * num) / (d * d + den * den);
    }

    static constexpr int rippleBands = 22;
    static constexpr int chunk = 256;
    static void makeRipple (Band* bands, uint32_t seed, double amount) noexcept;
    static void multiplyBand (double* power, const double* f, int count, const Band&) noexcept;
    static void addRippleDb (double* db, const double* f, int count, const Band* bands, double weight) noexcept;
    void fillChunk (const double* f, double* db, int count) const noexcept;

    const CabinetModel& cab;
    const MicModel& mic;
    Placement place;
    double offAxis, onAxis, beamHz;
    Band cabPeaks[5], micPeaks[3];
    int numMicPeaks = 0;
    Band presence, edgeBody, edgeNotch;
    Band edgeRipple[rippleBands], centreRipple[rippleBands];
};

double cabinetResponseDb (double f, const CabinetModel&, const MicModel&, const Placement&) noexcept;

} // namespace vrig
