/*
 * Checks the compressor's static curve, release time, blend and off switch, then compares it with
 * a plain model. Constant levels make the gain readable as output over input, so a probe that
 * keeps its compressor between runs can measure the curve point by point and time a release. The
 * model repeats the same formulas with library maths and is run beside the real stage in blocks.
 * Those comparisons use small tolerances instead of exact equality.
 */
#include "app/DemoPhrase.h"
#include "engine/Compressor.h"
#include "engine/Filters.h"
#include "engine/Levels.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vrig;

namespace
{
constexpr double fs4x = 192000.0;

EngineSettings compSettings (float sustain, float blend = 1.0f, float level = 0.0f)
{
    EngineSettings s;
    s.compOn = true;
    s.compSustain = sustain;
    s.compBlend = blend;
    s.compLevel = level;
    return s;
}

// Settled readings are good to about 0.005 dB: the 32-bit envelope stops
// creeping once its remaining step rounds away.
// A steady level makes the RMS detector read 20 log10(c) + 3 dB exactly,
// which lets the static curve be read off sample by sample.
struct DcProbe
{
    // Keeps its state from one run to the next, so a reading starts from wherever the previous
    // level left the envelope.
    Compressor comp;

    explicit DcProbe (const EngineSettings& s)
    {
        comp.prepare (fs4x);
        comp.update (s);
    }

    // Runs `seconds` of a constant level c; returns the gain in dB of every sample.
    std::vector<double> run (float c, double seconds)
    {
        std::vector<float> x ((size_t) (seconds * fs4x), c);
        std::vector<double> gainDb (x.size());
        for (size_t start = 0; start < x.size(); start += 512)
            comp.process (x.data() + start, (int) std::min<size_t> (512, x.size() - start));
        // c must be above zero, as it is both the divisor and the level whose gain is taken in dB.
        for (size_t i = 0; i < x.size(); ++i)
            gainDb[i] = 20.0 * std::log10 (x[i] / c);
        return gainDb;
    }

    double settledGainDb (float c) { return run (c, 1.5).back(); }
};

// Expected values for one sustain setting. With u = sustain / 10 clamped to 0..1 they follow 2 +
// 10u for the ratio, -12 - 36u dB for the threshold and 120 + 200u ms for the release, so sustain
// 5 gives 7, -30 and 220.
struct SustainCase
{
    float sustain, ratio, thresholdDb, releaseMs;
};
} // namespace

class CompressorSustain : public ::testing::TestWithParam<SustainCase>
{};

TEST_P (CompressorSustain, RatioThresholdKneeMakeUpAndRelease)
{
    const auto p = GetParam();
    const double slope = 1.0 - 1.0 / p.ratio;
    // Sustain 5 has a slope of 1 - 1/7 = 0.857, so the make-up is 0.857 * 30 * 0.55 = 14.1 dB.
    const double makeUp = -slope * p.thresholdDb * 0.55;

    // Undoes the detector's 3 dB offset: to be read as -30 dB, the constant level must be -33 dB,
    // about 0.0224.
    auto levelFor = [] (double detectedDb) { return (float) std::pow (10.0, (detectedDb - 3.0) / 20.0); };

    DcProbe probe (compSettings (p.sustain));
    // The readings go upward in level, so the envelope climbs to each new point on the attack and
    // does not have to release from a louder one.
    EXPECT_NEAR (probe.settledGainDb (levelFor (p.thresholdDb - 20.0)), makeUp, 0.01) << "below the knee";
    // The knee spans 4 dB either side of the threshold. At 2 dB below it the reduction is slope *
    // (-2 + 4)^2 / 16, and at the threshold itself it is slope * 16 / 16.
    EXPECT_NEAR (probe.settledGainDb (levelFor (p.thresholdDb - 2.0)), makeUp - slope * 4.0 / 16.0, 0.01)
        << "in the knee";
    EXPECT_NEAR (probe.settledGainDb (levelFor (p.thresholdDb)), makeUp - slope, 0.01) << "knee centre";
    EXPECT_NEAR (probe.settledGainDb (levelFor (p.thresholdDb + 10.0)), makeUp - slope * 10.0, 0.01)
        << "above the knee";
    EXPECT_GT (probe.comp.compReductionDb, 0.0f);

    // Release: a step down from +6 dB to +0 dB over the threshold's knee
    // relaxes exponentially; fit the time constant from two late points.
    DcProbe release (compSettings (p.sustain));
    // Both levels lie above the knee, where reduction is proportional to the envelope. The gain in
    // dB therefore relaxes with the envelope's own time constant.
    release.run (levelFor (p.thresholdDb + 12.0), 2.0);
    const auto fall = release.run (levelFor (p.thresholdDb + 6.0), 4.0);
    const double settled = fall.back();
    // The two points are one release time apart, so the remaining error should shrink by a factor
    // of e and the logarithm below should be 1. For a 120 ms release they sit at 50 ms and 170 ms,
    // well after the 5 ms detector has followed the step.
    const double t1 = 0.05, t2 = 0.05 + p.releaseMs * 0.001;
    const double e1 = settled - fall[(size_t) (t1 * fs4x)], e2 = settled - fall[(size_t) (t2 * fs4x)];
    // The 32-bit dB envelope moves in steps of a few thousandths of a dB per
    // sample at four times the rate, so the fit is good to a few percent.
    EXPECT_NEAR (std::log (e1 / e2), 1.0, 0.06);
}

// The last case turns sustain past its travel and expects the same figures as 10, which checks the
// clamp.
INSTANTIATE_TEST_SUITE_P (Ends, CompressorSustain,
                          ::testing::Values (SustainCase { 0.0f, 2.0f, -12.0f, 120.0f },
                                             SustainCase { 5.0f, 7.0f, -30.0f, 220.0f },
                                             SustainCase { 10.0f, 12.0f, -48.0f, 320.0f },
                                             SustainCase { 14.0f, 12.0f, -48.0f, 320.0f }));

TEST (Compressor, BlendMixesCompressedAndLevelledDry)
{
    constexpr float level = 3.0f;
    const float dryGain = std::pow (10.0f, level / 20.0f);
    for (const float blend : { 0.0f, 0.3f, 1.0f })
    {
        DcProbe wet (compSettings (5.0f, 1.0f, level));
        DcProbe mixed (compSettings (5.0f, blend, level));
        const double wetDb = wet.settledGainDb (0.5f);
        const double mixedDb = mixed.settledGainDb (0.5f);
        // The mix is linear in gain, not in dB. At blend 0.3 the dry path adds 0.7 * 1.4125 =
        // 0.989 to 0.3 times the wet gain.
        const double expected = blend * std::pow (10.0, wetDb / 20.0) + (1.0 - blend) * dryGain;
        EXPECT_NEAR (std::pow (10.0, mixedDb / 20.0), expected, 1e-5) << "blend " << blend;
        // The detector and the meter keep working with no wet signal.
        EXPECT_NEAR (mixed.comp.compReductionDb, wet.comp.compReductionDb, 1e-4f);
    }
}

TEST (Compressor, OffLeavesAudioAndZeroesMeter)
{
    Compressor comp;
    comp.prepare (fs4x);
    comp.update (compSettings (10.0f));
    std::vector<float> x (4096, 0.7f);
    comp.process (x.data(), 4096);
    // The meter must be above zero here, or the zero expected after switching off would prove
    // nothing.
    ASSERT_GT (comp.compReductionDb, 0.0f);

    auto s = compSettings (10.0f);
    s.compOn = false;
    comp.update (s);
    std::vector<float> y (4096, 0.7f);
    comp.process (y.data(), 4096);
    EXPECT_EQ (y, std::vector<float> (4096, 0.7f));
    EXPECT_EQ (comp.compReductionDb, 0.0f);
}

namespace
{
// The compressor written sample by sample with the library's log10 and pow.
struct PlainCompressor
{
    // Must stay the first member: the test sets it through aggregate initialisation with
    // PlainCompressor { s }.
    EngineSettings s;
    double fs = fs4x;
    float meanSquare = 0.0f, envelopeDb = -100.0f, largest = 0.0f;

    void process (float* samples, int count)
    {
        const float sus = clamp01 (s.compSustain * 0.1f);
        const float ratio = 2.0f + 10.0f * sus;
        const float threshold = -12.0f - 36.0f * sus;
        const float slope = 1.0f - 1.0f / ratio;
        const float attackCoef = (float) std::exp (-1.0 / (std::max (s.compAttack, 0.1f) * 0.001 * fs));
        const float releaseCoef = (float) std::exp (-1.0 / ((120.0f + 200.0f * sus) * 0.001 * fs));
        // The make-up gain belongs to the wet path alone; the level control is applied to both
        // paths.
        const float wetGain = dbToGain (s.compLevel - slope * threshold * 0.55f);
        const float dryGain = dbToGain (s.compLevel);
        const float b = clamp01 (s.compBlend);
        const float msCoef = (float) smoothingCoefficient (0.005, fs);
        // Cleared on each call, so it holds the largest reduction of one block, which is what the
        // stage's meter is compared with.
        largest = 0.0f;
        for (int i = 0; i < count; ++i)
        {
            const float x = samples[i];
            meanSquare = (meanSquare - x * x) * msCoef + x * x;
            // The small constant keeps log10 away from zero: pure silence reads -120 + 3 = -117 dB
            // instead of minus infinity.
            const float detected = 10.0f * std::log10 (meanSquare + 1.0e-12f) + 3.0f;
            followEnvelope (envelopeDb, detected, attackCoef, releaseCoef);
            const float over = envelopeDb - threshold;
            float reduction = 0.0f;
            // The pieces meet without a jump: at 4 dB over, the knee gives slope * 64 / 16, the
            // same as slope * 4, and at 4 dB under it gives 0.
            if (over > 4.0f)
                reduction = slope * over;
            else if (over > -4.0f)
                reduction = slope * (over + 4.0f) * (over + 4.0f) / 16.0f;
            const float compGain = reduction > 0.0f ? dbToGain (-reduction) : 1.0f;
            samples[i] = x * compGain * wetGain * b + x * dryGain * (1.0f - b);
            largest = std::max (largest, reduction);
        }
    }
};
} // namespace

// Every corner of sustain, attack, blend and level, on noise and on the
// demo phrase, loud and quiet.
TEST (Compressor, StaysWithinThePlainVersionAtEveryExtreme)
{
    const std::vector<float> signals[] = {
        test::noise ((int) (0.5 * fs4x), 0.9f, 5),
        test::noise ((int) (0.5 * fs4x), 0.003f, 6),
        makeDemoPhrase (fs4x, 0.75),
    };
    for (const float sustain : { 0.0f, 10.0f })
        for (const float attack : { 0.1f, 100.0f })
            for (const float blend : { 0.0f, 1.0f })
                for (const float level : { -12.0f, 12.0f })
                    for (size_t k = 0; k < std::size (signals); ++k)
                    {
                        auto s = compSettings (sustain, blend, level);
                        s.compAttack = attack;
                        Compressor comp;
                        comp.prepare (fs4x);
                        comp.update (s);
                        PlainCompressor plain { s };

                        auto y = signals[k], reference = signals[k];
                        for (size_t start = 0; start < y.size(); start += 500)
                        {
                            const int n = (int) std::min<size_t> (500, y.size() - start);
                            comp.process (y.data() + start, n);
                            plain.process (reference.data() + start, n);
                            // Checked after every block, since a meter that drifts for a moment
                            // could agree again by the end of the signal.
                            ASSERT_NEAR (comp.compReductionDb, plain.largest, 1e-3f);
                        }
                        EXPECT_LT (test::relativeRms (y, reference), 1e-5)
                            << "sustain " << sustain << ", attack " << attack << ", blend " << blend << ", level "
                            << level << ", signal " << k;
                    }
}
