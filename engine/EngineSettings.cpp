/*
 * Copies the live parameter values, held as atomics, into a plain EngineSettings that the stages
 * then read in their update calls. Each field takes one of four conversions: the raw value, a
 * switch, a percentage scaled to a fraction, or a rounded index. The two model indices and the amp
 * source are also clamped here, while the other indices are passed on as rounded, so whoever uses
 * them must cope with values out of range. Nothing is kept between calls.
 */
#include "engine/EngineSettings.h"

#include "cabinet/CabinetTables.h"
#include "engine/AmpModels.h"

#include <cmath>

namespace vrig
{
namespace
{
// Borrows the parameter array and caches nothing, so each call loads the atomic again.
struct Reader
{
    // Indexed by toIndex of a Param. Entries are dereferenced unchecked, so each parameter read
    // below needs a valid pointer for the whole call.
    const std::atomic<float>* const* raw;

    // Relaxed order makes each load whole but ties no two together: parameters changed at the same
    // moment may land in different snapshots.
    float value (Param p) const noexcept { return raw[toIndex (p)]->load (std::memory_order_relaxed); }
    // Strictly above one half, so exactly 0.5 reads as off.
    bool flag (Param p) const noexcept { return value (p) > 0.5f; }
    // Scales without clamping: 35 gives 0.35, and 120 would give 1.2.
    float percent (Param p) const noexcept { return value (p) / 100.0f; }
    // Halves round away from zero, as std::lround does.
    int32_t index (Param p) const noexcept { return (int32_t) std::lround (value (p)); }
};

// The upper bound is inclusive, so callers pass a count minus one.
int32_t clampIndex (int32_t v, int32_t hi) noexcept { return v < 0 ? 0 : (v > hi ? hi : v); }

// Frequency, gain and Q of each post EQ band.
constexpr Param eqBandParams[5][3] = {
    { Param::eq1Freq, Param::eq1Gain, Param::eq1Q }, { Param::eq2Freq, Param::eq2Gain, Param::eq2Q },
    { Param::eq3Freq, Param::eq3Gain, Param::eq3Q }, { Param::eq4Freq, Param::eq4Gain, Param::eq4Q },
    { Param::eq5Freq, Param::eq5Gain, Param::eq5Q },
};
} // namespace

void snapshotSettings (const std::atomic<float>* const* rawParameters, EngineSettings& s) noexcept
{
    const Reader p { rawParameters };

    s.inGain = p.value (Param::inGain);

    s.gateOn = p.flag (Param::gateOn);
    s.gateThreshold = p.value (Param::gateThreshold);
    s.gateRelease = p.value (Param::gateRelease);
    s.gateTrack = p.flag (Param::gateTrack);

    s.compOn = p.flag (Param::compOn);
    // Stays on the knob's own scale; the compressor multiplies it by 0.1, so 5 gives a ratio of 7
    // and a threshold of -30 dB.
    s.compSustain = p.value (Param::compSustain);
    s.compAttack = p.value (Param::compAttack);
    s.compLevel = p.value (Param::compLevel);
    s.compBlend = p.percent (Param::compBlend);

    s.drvOn = p.flag (Param::drvOn);
    // Not clamped, because driveCircuit takes any index outside its table as the Screamer.
    s.drvType = p.index (Param::drvType);
    s.drvDrive = p.value (Param::drvDrive);
    s.drvTone = p.value (Param::drvTone);
    s.drvLevel = p.value (Param::drvLevel);
    s.drvBlend = p.percent (Param::drvBlend);

    s.bstOn = p.flag (Param::bstOn);
    s.bstGain = p.value (Param::bstGain);
    s.bstTight = p.value (Param::bstTight);
    s.bstTone = p.value (Param::bstTone);

    s.ampOn = p.flag (Param::ampOn);
    // Goes to the nearest end of the table: 9 becomes 7. Unclamped, ampModelInfo would turn the
    // same 9 into model 1.
    s.ampModel = clampIndex (p.index (Param::ampModel), numAmpModels - 1);
    s.ampGain = p.value (Param::ampGain);
    s.ampBass = p.value (Param::ampBass);
    s.ampMid = p.value (Param::ampMid);
    s.ampTreble = p.value (Param::ampTreble);
    s.ampPresence = p.value (Param::ampPresence);
    s.ampDepth = p.value (Param::ampDepth);
    s.ampMaster = p.value (Param::ampMaster);
    s.ampLevel = p.value (Param::ampLevel);
    s.ampBright = p.flag (Param::ampBright);
    s.ampSag = p.percent (Param::ampSag);
    s.ampBlend = p.percent (Param::ampBlend);
    s.ampMidFreq = p.index (Param::ampMidFreq);
    s.ampUltraLo = p.flag (Param::ampUltraLo);
    s.ampUltraHi = p.flag (Param::ampUltraHi);

    s.geqOn = p.flag (Param::geqOn);
    s.geq1 = p.value (Param::geq1);
    s.geq2 = p.value (Param::geq2);
    s.geq3 = p.value (Param::geq3);
    s.geq4 = p.value (Param::geq4);
    s.geq5 = p.value (Param::geq5);

    s.modOn = p.flag (Param::modOn);
    s.modMode = p.index (Param::modMode);
    s.modRate = p.value (Param::modRate);
    s.modDepth = p.percent (Param::modDepth);
    s.modFeedback = p.percent (Param::modFeedback);
    s.modMix = p.percent (Param::modMix);

    s.dlyOn = p.flag (Param::dlyOn);
    s.dlyMode = p.index (Param::dlyMode);
    s.dlyTime = p.value (Param::dlyTime);
    s.dlySync = p.index (Param::dlySync);
    s.dlyFeedback = p.percent (Param::dlyFeedback);
    s.dlyHp = p.value (Param::dlyHp);
    s.dlyLp = p.value (Param::dlyLp);
    s.dlyDuck = p.percent (Param::dlyDuck);
    s.dlyWidth = p.percent (Param::dlyWidth);
    s.dlyMix = p.percent (Param::dlyMix);

    s.cabOn = p.flag (Param::cabOn);
    // Keeps the index between 0 and the last cabinet model.
    s.cabModel = clampIndex (p.index (Param::cabModel), numCabinetModels - 1);
    s.cabLowCut = p.value (Param::cabLowCut);
    s.cabHighCut = p.value (Param::cabHighCut);
    s.micASource = p.index (Param::micASource);
    s.micAType = p.index (Param::micAType);
    s.micAPos = p.percent (Param::micAPos);
    s.micADist = p.value (Param::micADist);
    s.micBOn = p.flag (Param::micBOn);
    s.micBSource = p.index (Param::micBSource);
    s.micBType = p.index (Param::micBType);
    s.micBPos = p.percent (Param::micBPos);
    s.micBDist = p.value (Param::micBDist);
    s.micBInvert = p.flag (Param::micBInvert);
    s.micMix = p.percent (Param::micMix);

    s.eqOn = p.flag (Param::eqOn);
    // The bound must match the five rows of eqBandParams; its columns are read in the order
    // frequency, gain, Q.
    for (int band = 0; band < 5; ++band)
    {
        s.eqFreq[band] = p.value (eqBandParams[band][0]);
        s.eqGain[band] = p.value (eqBandParams[band][1]);
        s.eqQ[band] = p.value (eqBandParams[band][2]);
    }

    s.dblOn = p.flag (Param::dblOn);
    s.dblAmount = p.percent (Param::dblAmount);
    s.dblDetune = p.value (Param::dblDetune);
    s.dblDelay = p.value (Param::dblDelay);
    s.dblWidth = p.percent (Param::dblWidth);
    s.dblDrift = p.percent (Param::dblDrift);

    s.revOn = p.flag (Param::revOn);
    s.revType = p.index (Param::revType);
    s.revDecay = p.value (Param::revDecay);
    s.revPredelay = p.value (Param::revPredelay);
    s.revSize = p.percent (Param::revSize);
    s.revDamp = p.percent (Param::revDamp);
    s.revLowCut = p.value (Param::revLowCut);
    s.revDuck = p.percent (Param::revDuck);
    s.revWidth = p.percent (Param::revWidth);
    s.revMix = p.percent (Param::revMix);

    s.outGain = p.value (Param::outGain);
    s.outWidth = p.percent (Param::outWidth);
    s.limOn = p.flag (Param::limOn);
    s.limCeiling = p.value (Param::limCeiling);
    // Two choices only: anything that rounds below 0 becomes 0, and anything above 1 becomes 1.
    s.ampSource = clampIndex (p.index (Param::ampSource), 1);
    s.ampCaptureSize = p.percent (Param::ampCaptureSize);
}

} // namespace vrig
