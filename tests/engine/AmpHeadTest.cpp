/*
 * Checks the amp head by running it against a plain version of the same signal path and asking for
 * equal samples, not close ones. Noise goes through both forms from a fresh state, and the first
 * differing sample is reported. The head gets its settings through update before prepare, so it
 * starts from them. Other tests look at the saturator alone, the bright filter's coefficients, the
 * model lookup, and silence through the head and the whole engine.
 */
#include "engine/AmpHead.h"
#include "engine/ToneEngine.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

using namespace vrig;

namespace
{
constexpr double fs4 = 192000.0;

// The head written out plainly, one sample at a time with the stage loop
// and its branches, as a reference for the per-model loops.
struct PlainAmp
{
    const AmpModel& m;
    EngineSettings s;
    // Room for five stages; a model's stageCount must not go past that.
    OnePole hp[5], shelf[5], lp[5], bright;
    float env[5] {}, rest[5] {};
    float envAttack, envRelease, sagAttack, sagRelease, sagEnv = 0.0f;
    ToneStack stack;
    float stackGain;
    Biquad in, clean1, clean2, depth, presence, lowCut, highCut;
    ParamSmoother preGain, drive, level, blend;

    PlainAmp (const EngineSettings& settings) : m (ampModelInfo (settings.ampModel)), s (settings)
    {
        for (int i = 0; i < m.stageCount; ++i)
        {
            const auto& p = m.stages[i];
            designOnePoleHighPass (hp[i], fs4, std::max (p.lowCutHz, 5.0f));
            // Without a shelf frequency the filter stays as constructed, yet process still runs
            // it.
            if (p.shelfHz > 0.0f)
                designFirstOrderLowShelf (shelf[i], fs4, p.shelfHz, p.shelfDb);
            designOnePoleLowPass (lp[i], fs4, p.highCutHz);
            // What the tube curve gives at its bias with no signal. process subtracts it, so
            // silence comes out as zero instead of a constant offset.
            rest[i] = tubeShaper (p.bias);
        }
        envAttack = (float) smoothingCoefficient (0.0004, fs4);
        envRelease = (float) smoothingCoefficient (0.04, fs4);
        sagAttack = (float) smoothingCoefficient (0.008, fs4);
        sagRelease = (float) smoothingCoefficient (0.22, fs4);
        for (auto* p : { &preGain, &drive, &level, &blend })
            p->c = (float) smoothingCoefficient (0.03, fs4);
        stack.setSampleRate (fs4);
        stack.setModel (m.stackType, stackComponents (m));
        stack.update ({ clamp01 (s.ampBass * 0.1f), clamp01 (s.ampMid * 0.1f), clamp01 (s.ampTreble * 0.1f),
                        s.ampMidFreq, s.ampUltraLo, s.ampUltraHi });
        stackGain = dbToGain ((float) -toneStackNormalisationDb (m, fs4));
        designHighPass (in, fs4, m.isBass ? 15.0 : 25.0, 0.6);
        designHighPass (lowCut, fs4, m.outputLowCutHz, 0.6);
        designLowPass (highCut, fs4, m.outputHighCutHz, 0.6);
        designLowPass (clean1, fs4, 180.0, 0.70710678);
        designLowPass (clean2, fs4, 180.0, 0.70710678);
        // Designed once from the constructor's settings, like the other filters: this form has no
        // update, so a new setting needs a new PlainAmp.
        designFirstOrderHighShelf (bright, fs4, m.brightHz,
                                   s.ampBright ? (1.0f - 0.75f * clamp01 (s.ampGain * 0.1f)) * m.brightDb : 0.0f);
        designHighShelf (presence, fs4, m.presenceHz, clamp01 (s.ampPresence * 0.1f) * m.presenceMaxDb, 0.7);
        designPeak (depth, fs4, m.depthHz, 0.8, clamp01 (s.ampDepth * 0.1f) * m.depthMaxDb);
    }

    float clip (float a) const
    {
        // u raises the drive faster than the divisor: at u = 1 the signal is doubled before the
        // clip and divided by 1.5 after it. Callers skip this at u = 0, where it would still be a
        // plain softClip.
        const float u = m.preampClip;
        return softClip ((1.0f + u) * a) / (1.0f + 0.5f * u);
    }

    float process (float x)
    {
        const float gainTarget = dbToGain (m.gainDbMin + (m.gainDbMax - m.gainDbMin) * clamp01 (s.ampGain * 0.1f));
        // Master at 0, 5 and 10 gives -30, -12 and +6 dB before the model's own factor.
        const float driveTarget = dbToGain (clamp01 (s.ampMaster * 0.1f) * 36.0f - 30.0f) * m.powerDrive;
        // Takes back 0.6 of the drive in dB: 18 dB more drive lowers the level by 10.8 dB. The
        // floor of 0.02 keeps the divisor away from zero.
        const float levelTarget =
            dbToGain (m.outputTrimDb + s.ampLevel) / std::pow (std::max (driveTarget, 0.02f), 0.6f);
        const float sagDepth = std::min (std::max (m.sagAmount * s.ampSag * 2.0f, 0.0f), 0.9f);

        float a = (float) in.process (x);
        // Tapped after the input filter and before any distortion, then added back at the end. Two
        // filters in a row make the slope twice as steep as one.
        const float clean = (float) clean2.process ((float) clean1.process (a));
        const float g = preGain.step (gainTarget);
        const int last = m.stageCount - 1;
        for (int j = 0; j < m.stageCount; ++j)
        {
            if (j == m.gainStage)
                a = bright.process (g * a);
            // env still holds the value from the previous sample here; it is moved on the next
            // line. A stage driven hard pulls its own bias down by 0.35 of that envelope.
            const float v = shelf[j].process (hp[j].process (a)) * m.stages[j].gain + m.stages[j].bias - 0.35f * env[j];
            followEnvelope (env[j], std::max (v, 0.0f), envAttack, envRelease);
            a = lp[j].process (-(tubeShaper (v) - rest[j]));
            if (j == m.stackAfterStage)
            {
                // The clip runs once, after the last stage: here, ahead of the stack, when the
                // stack follows that stage, and after the loop otherwise.
                if (j == last && m.preampClip > 0.0f)
                    a = clip (a);
                a = stack.process (a) * stackGain;
            }
        }
        if (m.stackAfterStage != last && m.preampClip > 0.0f)
            a = clip (a);

        float p = (float) presence.process ((float) depth.process (a));
        p = p * drive.step (driveTarget);
        // At most 0.9 * 0.45 = 0.405 comes off, so sag stays between 0.595 and 1 and can be
        // divided by. The envelope is the previous sample's.
        const float sag = 1.0f - sagDepth * clamp01 (sagEnv) * 0.45f;
        // An asymmetry of 0.2 gives a negative scale of 1.25; it has to stay below 1.
        const float r = sagSaturate (p, sag, 1.0f / (1.0f - m.powerAsymmetry));
        followEnvelope (sagEnv, std::fabs (r), sagAttack, sagRelease);
        const float out = (float) highCut.process ((float) lowCut.process (r));
        // The clean blend reaches 2.5 and is added after level, so the output level knob does not
        // move it.
        return out * level.step (levelTarget) + blend.step (clamp01 (s.ampBlend) * 2.5f) * clean;
    }
};

EngineSettings ampSettings (int model, float knobs, float fraction, bool switches)
{
    EngineSettings s;
    s.ampModel = model;
    s.ampGain = s.ampBass = s.ampMid = s.ampTreble = s.ampPresence = s.ampDepth = s.ampMaster = knobs;
    s.ampLevel = knobs > 5.0f ? 12.0f : -24.0f;
    s.ampSag = s.ampBlend = fraction;
    s.ampBright = s.ampUltraLo = s.ampUltraHi = switches;
    s.ampMidFreq = switches ? 4 : 0;
    return s;
}

// Loud noise with a few seconds' worth of silence after it, in blocks.
std::vector<float> loudThenSilent (int loud, int silent, float amplitude)
{
    Xorshift32 random (7);
    std::vector<float> x ((size_t) (loud + silent), 0.0f);
    for (int i = 0; i < loud; ++i)
        x[(size_t) i] = amplitude * (random.nextUniform() * 2.0f - 1.0f);
    return x;
}

// Works in place and shortens the last block to what is left. block must be above zero or the loop
// does not move on.
void runBlocks (AmpHead& amp, std::vector<float>& x, int block)
{
    for (size_t start = 0; start < x.size(); start += (size_t) block)
        amp.process (x.data() + start, (int) std::min ((size_t) block, x.size() - start));
}

// Runs x through the head in blocks and through the plain form; the index of
// the first sample where they differ, or -1 when every sample is equal.
long firstDifferenceFromPlainForm (const EngineSettings& s, std::vector<float> x, int block)
{
    AmpHead amp;
    amp.update (s);
    amp.prepare (fs4);
    PlainAmp plain (s);
    std::vector<float> expected (x.size());
    // Filled before the head runs, because runBlocks overwrites x.
    for (size_t i = 0; i < x.size(); ++i)
        expected[i] = plain.process (x[i]);
    runBlocks (amp, x, block);
    // A NaN differs from everything, itself included, so it is reported too.
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != expected[i])
            return (long) i;
    return -1;
}
} // namespace

TEST (AmpModels, OutOfRangeIndicesFallBackToBrit800)
{
    for (const int index : { 8, -1, 100, INT_MIN, INT_MAX })
        EXPECT_STREQ (ampModelInfo (index).name, "Brit 800") << index;
    EXPECT_STREQ (ampModelName (7), "Bass 400");
    EXPECT_STREQ (ampModelName (0), "Brit Plexi");
}

TEST (AmpHead, EveryModelMatchesThePlainFormSampleForSample)
{
    // Full blocks, and blocks shorter than the head's pipeline, where every
    // run starts and ends with lanes and pairs only partly filled.
    for (const int block : { 512, 13, 1 })
        for (int model = 0; model < numAmpModels; ++model)
        {
            // Mid-range knobs with everything switched on, so every path is used.
            auto s = ampSettings (model, 6.5f, 0.7f, true);
            s.ampTreble = 3.0f;
            // With blocks of 13, the 4000 samples make 307 full blocks and one of 9.
            EXPECT_EQ (firstDifferenceFromPlainForm (s, loudThenSilent (3000, 1000, 0.8f), block), -1)
                << "model " << model << ", blocks of " << block;
        }
}

TEST (AmpHead, SettledGainsStillMatchThePlainForm)
{
    // Half a second of noise: the gain smoothers settle part way through,
    // after which the head holds their values instead of stepping them.
    for (int model = 0; model < numAmpModels; ++model)
    {
        EXPECT_EQ (
            firstDifferenceFromPlainForm (ampSettings (model, 4.0f, 0.3f, false), loudThenSilent (96000, 0, 0.5f), 512),
            -1)
            << "model " << model;
    }
}

// The saturator as first written, two divisions and a square root deep.
float sagSaturateAsWritten (float p, float sag, float negativeScale)
{
    const float j = p / sag;
    const float n = j >= 0.0f ? 1.0f : negativeScale;
    const float o = n * j;
    // Small signals pass at a slope of 1 on both sides. Large ones level off at sag above zero and
    // at -sag / negativeScale below it, so a scale of 2 halves the negative ceiling.
    return o / (std::sqrt (o * o + 1.0f) * n) * sag;
}

TEST (AmpHead, SagSaturatorMatchesItsWrittenFormWithTheEnvelopeFeedingBack)
{
    // The envelope loop of the power amp at the depth and asymmetry extremes,
    // on noise swept from quiet to far into saturation.
    const float attack = (float) smoothingCoefficient (0.008, fs4), release = (float) smoothingCoefficient (0.22, fs4);
    for (const float depth : { 0.0f, 0.45f, 0.9f })
        for (const float negativeScale : { 1.0f, 1.25f, 2.0f })
        {
            Xorshift32 noise (7);
            // Each form follows its own envelope, so a small error in one returns through its sag
            // and can grow.
            float envA = 0.0f, envB = 0.0f;
            double error = 0.0, energy = 0.0;
            for (int i = 0; i < 192000; ++i)
            {
                const float p = (2.0f * noise.nextUniform() - 1.0f) * 30.0f * (float) i / 192000.0f;
                const float a = sagSaturate (p, 1.0f - depth * clamp01 (envA) * 0.45f, negativeScale);
                const float b = sagSaturateAsWritten (p, 1.0f - depth * clamp01 (envB) * 0.45f, negativeScale);
                followEnvelope (envA, std::fabs (a), attack, release);
                followEnvelope (envB, std::fabs (b), attack, release);
                error += (double) (a - b) * (a - b);
                energy += (double) b * b;
            }
            EXPECT_LT (std::sqrt (error / energy), 1e-6) << depth << " " << negativeScale;
        }
}

TEST (AmpHead, SilenceAtRestIsExact)
{
    for (int model = 0; model < numAmpModels; ++model)
    {
        AmpHead amp;
        // Knobs and blend are at their tops, where an offset left by an early stage would be
        // amplified the most.
        amp.update (ampSettings (model, 10.0f, 1.0f, true));
        amp.prepare (fs4);
        std::vector<float> x (2048, 0.0f);
        runBlocks (amp, x, 512);
        for (const float y : x)
            ASSERT_EQ (y, 0.0f) << "model " << model;
    }
}

TEST (AmpHead, FiniteAtEveryExtremeAndDecaysAfterLoudInput)
{
    for (int model = 0; model < numAmpModels; ++model)
        for (const float knobs : { 0.0f, 10.0f })
            for (const float fraction : { 0.0f, 1.0f })
                for (const bool switches : { false, true })
                {
                    AmpHead amp;
                    amp.update (ampSettings (model, knobs, fraction, switches));
                    amp.prepare (fs4);
                    auto x = loudThenSilent (4096, 48000, 30.0f);
                    runBlocks (amp, x, 512);
                    float early = 0.0f, tail = 0.0f;
                    for (size_t i = 0; i < x.size(); ++i)
                    {
                        ASSERT_TRUE (std::isfinite (x[i]))
                            << model << " " << knobs << " " << fraction << " " << switches;
                        // The first 4096 samples of silence, about 21 ms.
                        if (i >= 4096 && i < 8192)
                            early = std::max (early, std::fabs (x[i]));
                        if (i + 512 >= x.size())
                            tail = std::max (tail, std::fabs (x[i]));
                    }
                    // The tail has to be more than 20 dB down. The strict comparison also fails
                    // when early is zero, so a dead output cannot pass.
                    EXPECT_LT (tail, 0.1f * early) << model << " " << knobs << " " << fraction << " " << switches;
                }
}

TEST (AmpHead, BrightShelfShrinksToAQuarterAtFullGain)
{
    struct Case
    {
        bool bright;
        float gain;
        double expectedDb; // at the Nyquist frequency, "Brit Plexi" (9 dB)
    };
    // The expected boost is (1 - 0.75 * gain / 10) * 9 dB: gain 5 gives 0.625 * 9 = 5.625.
    for (const auto& c : { Case { true, 0.0f, 9.0 }, Case { true, 5.0f, 5.625 }, Case { true, 10.0f, 2.25 },
                           Case { false, 0.0f, 0.0 } })
    {
        EngineSettings s;
        s.ampModel = 0;
        s.ampBright = c.bright;
        s.ampGain = c.gain;
        AmpHead amp;
        amp.update (s);
        amp.prepare (fs4);
        float x[4] = {};
        amp.process (x, 4); // the design step runs at the start of a block
        const auto& f = amp.brightFilter();
        // The filter's response at the Nyquist frequency, where z = -1 turns the sign of b1 and
        // a1. The next line takes z = 1 for DC, where a high shelf must leave the level alone.
        const double nyquistDb = 20.0 * std::log10 (std::fabs ((f.b0 - f.b1) / (1.0 - f.a1)));
        const double dcDb = 20.0 * std::log10 (std::fabs ((f.b0 + f.b1) / (1.0 + f.a1)));
        EXPECT_NEAR (nyquistDb, c.expectedDb, 1e-4) << c.bright << " " << c.gain;
        EXPECT_NEAR (dcDb, 0.0, 1e-3) << c.bright << " " << c.gain;
    }
}

TEST (AmpHead, UnknownModelBuildsBrit800)
{
    EngineSettings s;
    s.ampModel = 12;
    AmpHead amp;
    amp.update (s);
    amp.prepare (fs4);
    EXPECT_STREQ (amp.model().name, "Brit 800");
    // An update after prepare switches the model at once; no block has to be processed before
    // model() shows it.
    s.ampModel = 3;
    amp.update (s);
    EXPECT_STREQ (amp.model().name, "Recto Modern");
}

TEST (AmpHead, EngineGivesExactSilenceForSilenceAfterReset)
{
    ToneEngine engine (48000.0, 128);
    EngineSettings s;
    s.ampModel = 3;
    s.ampGain = s.ampMaster = 10.0f;
    engine.update (s);
    engine.reset();
    std::vector<float> l (128, 0.0f), r (128, 0.0f);
    // The engine writes into these buffers, and they go back in as the next input. They stay
    // silent as long as the checks below hold.
    float* channels[] = { l.data(), r.data() };
    for (int b = 0; b < 20; ++b)
    {
        engine.process (channels, 2, 128);
        for (int i = 0; i < 128; ++i)
            ASSERT_TRUE (l[(size_t) i] == 0.0f && r[(size_t) i] == 0.0f);
    }
}
