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
    smoothedAmount = std::clamp (amount, 0.0f, 1.0f);
}

void DoublerStage::process (float* left, float* right, int count) noexcept
{
    // Voice 1 pans from the centre to hard left with width, voice 2 to hard right.
    const double w = std::clamp (width, 0.0f, 1.0f);
    const double quarterPi = 0.78539816339744831;
    const double angles[2] = { (1.0 - w) * quarterPi, (1.0 + w) * quarterPi };
    for (int v = 0; v < 2; ++v)
    {
        voices[v].gainLeft = (float) (0.85 * std::cos (angles[v]));
        voices[v].gainRight = (float) (0.85 * std::sin (angles[v]));
    }
    const float target = std::clamp (amount, 0.0f, 1.0f);

    float mono[chunk], wetLeft[chunk], wetRight[chunk];
    for (int start = 0; start < count; start += chunk)
    {
        const int m = std::min (chunk, count - start);
        float* l = left + start;
        float* r = right + start;
        for (int i = 0; i < m; ++i)
        {
            mono[i] = 0.5f * (l[i] + r[i]);
            wetLeft[i] = wetRight[i] = 0.0f;
        }

        for (auto& v : voices)
            runVoice (v, mono, wetLeft, wetRight, m);

        for (int i = 0; i < m; ++i)
        {
            smoothedAmount = (smoothedAmount - target) * amountCoef + target;
            l[i] += smoothedAmount * wetLeft[i];
            r[i] += smoothedAmount * wetRight[i];
        }
    }

    for (auto& v : voices)
        if (std::fabs (v.lowPass.z1) < 1.0e-15 && std::fabs (v.lowPass.z2) < 1.0e-15)
            v.lowPass.reset();
}

void DoublerStage::runVoice (Voice& v, const float* mono, float* wetLeft, float* wetRight, int count) noexcept
{
    const float ms = (float) (0.001 * sampleRate);
    const float baseCents = v.sign * detune;
    const float centsDrift = 0.5f * detune * drift;
    const float baseDelay = v.timeFactor * delayMs;
    const float timeDrift = 7.0f * drift;
    const double window = v.window;

    for (int i = 0; i < count; ++i)
    {
        const float cents = baseCents + centsDrift * v.pitch.step();
        const float delay = std::max (baseDelay + timeDrift * v.timing.step(), 0.5f) * ms;

        v.ring.push (mono[i]);

        // Rotating delay: two taps half a window apart sweep through the
        // window; each jumps back only while its crossfade weight is zero.
        const double ratio = std::exp2 ((double) cents / 1200.0);
        v.phase += (1.0 - ratio) / window;
        v.phase -= std::floor (v.phase);
        const double phaseA = v.phase + 0.5 - (v.phase >= 0.5 ? 1.0 : 0.0);
        const float s = sinTurns (0.5f * (float) v.phase);
        const float weightB = s * s;

        const float tapA = v.ring.read ((float) (phaseA * window) + delay + 1.0f);
        const float tapB = v.ring.read ((float) (v.phase * window) + delay + 1.0f);
        const float y = (float) v.lowPass.process ((double) (tapA * (1.0f - weightB) + tapB * weightB));

        wetLeft[i] += y * v.gainLeft;
        wetRight[i] += y * v.gainRight;
    }
}

} // namespace vrig
