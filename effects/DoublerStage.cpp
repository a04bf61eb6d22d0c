#include "effects/DoublerStage.h"

#include "effects/SineTurns.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

DoublerStage::DoublerStage() noexcept
{
    // Fixed seeds: the "humanize" wander is the same on every render.
    voices[0].timing = DriftGenerator (11);
    voices[1].timing = DriftGenerator (23);
    voices[0].pitch = DriftGenerator (37);
    voices[1].pitch = DriftGenerator (51);
    voices[0].sign = -1.0f;
    voices[1].sign = 1.0f;
    voices[0].timeFactor = 1.0f;
    voices[1].timeFactor = 1.35f;
}

void DoublerStage::prepare (double fs)
{
    sampleRate = fs;
    for (auto& v : voices)
    {
        v.ring.allocate (12 + (int) (0.104 * fs));
        v.window = (float) (0.024 * fs);
        v.timing.rate = (float) (0.4 / fs);
        v.pitch.rate = (float) (0.7 / fs);
        designLowPass (v.lowPass, fs, std::min (0.49 * fs, 9000.0), 0.6);
    }
    amountCoef = (float) smoothingCoefficient (0.02, fs);
    reset();
}

void DoublerStage::update (const EngineSettings& s) noexcept
{
    amount = s.dblAmount;
    detune = s.dblDetune;
    delayMs = s.dblDelay;
    width = s.dblWidth;
    drift = s.dblDrift;
}

void DoublerStage::reset() noexcept
{
    for (auto& v : voices)
    {
        v.ring.clear();
        v.phase = 0.0;
        v.lowPass.reset();
    }
    smoothedAmount = clamp01 (amount);
}

void DoublerStage::process (float* left, float* right, int count) noexcept
{
    // Voice 1 pans from the centre to hard left with width, voice 2 to hard right.
    const double w = clamp01 (width);
    const double quarterPi = 0.78539816339744831;
    const double angles[2] = { (1.0 - w) * quarterPi, (1.0 + w) * quarterPi };
    for (int v = 0; v < 2; ++v)
    {
        voices[v].gainLeft = (float) (0.85 * std::cos (angles[v]));
        voices[v].gainRight = (float) (0.85 * std::sin (angles[v]));
    }
    const float target = clamp01 (amount);

    Voice& one = voices[0];
    Voice& two = voices[1];
    float mono[chunk], shiftedOne[chunk], shiftedTwo[chunk];
    for (int start = 0; start < count; start += chunk)
    {
        const int m = std::min (chunk, count - start);
        float* l = left + start;
        float* r = right + start;
        for (int i = 0; i < m; ++i)
            mono[i] = 0.5f * (l[i] + r[i]);

        runVoice (one, mono, shiftedOne, m);
        runVoice (two, mono, shiftedTwo, m);

        // Both voices' low-passes side by side, so their recursions overlap.
        for (int i = 0; i < m; ++i)
        {
            const float a = flushTiny ((float) one.lowPass.process ((double) shiftedOne[i]));
            const float b = flushTiny ((float) two.lowPass.process ((double) shiftedTwo[i]));
            const float wetLeft = a * one.gainLeft + b * two.gainLeft;
            const float wetRight = a * one.gainRight + b * two.gainRight;
            smoothedAmount = (smoothedAmount - target) * amountCoef + target;
            l[i] += smoothedAmount * wetLeft;
            r[i] += smoothedAmount * wetRight;
        }
    }

    for (auto& v : voices)
        flushTiny (v.lowPass);
}

namespace
{
// 2^x for |x| <= 1 (a shift of up to an octave), exact at 0 so an undetuned
// voice keeps a still phase.
inline double exp2Near0 (double x) noexcept
{
    const double y = 0.69314718055994531 * x;
    // Taylor series of e^y to y^11, in Horner form.
    return 1.0
        + y
        * (1.0
           + y
               * (1.0 / 2
                  + y
                      * (1.0 / 6
                         + y
                             * (1.0 / 24
                                + y
                                    * (1.0 / 120
                                       + y
                                           * (1.0 / 720
                                              + y
                                                  * (1.0 / 5040
                                                     + y
                                                         * (1.0 / 40320
                                                            + y
                                                                * (1.0 / 362880
                                                                   + y
                                                                       * (1.0 / 3628800
                                                                          + y * (1.0 / 39916800)))))))))));
}
} // namespace

void DoublerStage::runVoice (Voice& v, const float* mono, float* shifted, int count) noexcept
{
    const float ms = (float) (0.001 * sampleRate);
    // Held within reach of exp2Near0: the control's range is far smaller.
    const float cents = std::clamp (detune, -800.0f, 800.0f);
    const float baseCents = v.sign * cents;
    const float centsDrift = 0.5f * cents * clamp01 (drift);
    const float baseDelay = v.timeFactor * delayMs;
    const float timeDrift = 7.0f * drift;
    const double window = v.window;
    const double perWindow = 1.0 / window;
    const float windowF = v.window;

    float pitchWander[chunk], timeWander[chunk], delay[chunk], tapA[chunk], tapB[chunk], weightB[chunk];
    double increment[chunk], phase[chunk];
    v.pitch.fill (pitchWander, count);
    v.timing.fill (timeWander, count);

    for (int i = 0; i < count; ++i)
        delay[i] = std::max (baseDelay + timeDrift * timeWander[i], 0.5f) * ms + 1.0f;
    for (int i = 0; i < count; ++i)
        increment[i] =
            (1.0 - exp2Near0 ((double) (baseCents + centsDrift * pitchWander[i]) * (1.0 / 1200.0))) * perWindow;

    // Rotating delay: two taps half a window apart sweep through the window;
    // each jumps back only while its crossfade weight is zero.
    double p = v.phase;
    for (int i = 0; i < count; ++i)
    {
        p += increment[i];
        p -= p < 0.0 ? -1.0 : (p >= 1.0 ? 1.0 : 0.0);
        phase[i] = p;
    }
    v.phase = p;

    for (int i = 0; i < count; ++i)
    {
        const double a = phase[i] + 0.5;
        const double wrap = (double) (int) a; // a is in [0.5, 1.5)
        const float s = sinTurns (0.5f * (float) phase[i]);
        weightB[i] = s * s;
        tapA[i] = (float) ((a - wrap) * window);
        tapB[i] = (float) phase[i] * windowF;
    }

    // The chunk goes into the ring first: every read reaches at least one
    // sample back from its own position, and the reads stop a chunk short
    // of the ring's end so nothing they need has been overwritten.
    v.ring.pushSpan (mono, count);
    const float* ring = v.ring.data.data();
    const uint32_t mask = v.ring.mask;
    const uint32_t firstWrite = v.ring.write - (uint32_t) count + 1;
    const float longest = (float) (v.ring.size() - 4 - chunk);
    for (int i = 0; i < count; ++i)
    {
        tapA[i] += delay[i];
        tapB[i] += delay[i];
    }
    float readA[chunk], readB[chunk];
    cubicReadSpan (ring, mask, firstWrite, tapA, longest, readA, count);
    cubicReadSpan (ring, mask, firstWrite, tapB, longest, readB, count);
    for (int i = 0; i < count; ++i)
        shifted[i] = readA[i] * (1.0f - weightB[i]) + readB[i] * weightB[i];
}

} // namespace vrig
