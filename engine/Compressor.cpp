#include "engine/Compressor.h"

#include "engine/FastMath.h"
#include "engine/Filters.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr int chunk = 64;
constexpr float log10Of2 = 0.30102999566398120f;
constexpr float log2Of10 = 3.3219280948873623f;
} // namespace

void Compressor::prepare (double fs) noexcept
{
    sampleRate = fs;
    meanSquareCoef = (float) smoothingCoefficient (0.005, fs);
    reset();
}

void Compressor::update (const EngineSettings& s) noexcept
{
    on = s.compOn;
    sustain = s.compSustain;
    attack = s.compAttack;
    level = s.compLevel;
    blend = s.compBlend;
}

void Compressor::reset() noexcept
{
    envelopeDb = -100.0f;
    meanSquare = 0.0f;
    compReductionDb = 0.0f;
}

void Compressor::process (float* samples, int count) noexcept
{
    if (! on)
    {
        compReductionDb = 0.0f;
        return;
    }

    const float s = clamp01 (sustain * 0.1f);
    const float ratio = 2.0f + 10.0f * s;
    const float threshold = -12.0f - 36.0f * s;
    const float slope = 1.0f - 1.0f / ratio;
    const float attackCoef = (float) std::exp (-1.0 / (std::max (attack, 0.1f) * 0.001 * sampleRate));
    const float releaseMs = 120.0f + 200.0f * s;
    const float releaseCoef = (float) std::exp (-1.0 / (releaseMs * 0.001 * sampleRate));
    // Make up 55 % of the reduction a full-scale signal would get.
    const float makeUp = level - slope * threshold * 0.55f;
    const float b = clamp01 (blend);
    const float wetGain = dbToGain (makeUp);
    const float dryGain = dbToGain (level);
    const float dryShare = 1.0f - b;
    const float msCoef = meanSquareCoef;

    float ms = meanSquare, env = envelopeDb, largest = 0.0f;
    // The two recursions (mean square, envelope) run sample by sample; the
    // log and the gain between and after them run over a chunk at a time,
    // which lets the compiler vectorise them.
    float work[chunk], reduction[chunk];
    for (int start = 0; start < count; start += chunk)
    {
        float* x = samples + start;
        const int m = std::min (chunk, count - start);
        for (int i = 0; i < m; ++i)
        {
            const float x2 = x[i] * x[i];
            ms = (ms - x2) * msCoef + x2;
            work[i] = ms + 1.0e-12f;
        }
        // 10 log10 (ms), +3 dB so that a full-scale sine reads about 0 dB.
        for (int i = 0; i < m; ++i)
            work[i] = 10.0f * (log10Of2 * fastLog2 (work[i])) + 3.0f;

        for (int i = 0; i < m; ++i)
        {
            followEnvelope (env, work[i], attackCoef, releaseCoef);
            const float over = env - threshold;
            float r = 0.0f;
            if (over > 4.0f)
                r = slope * over;
            else if (over > -4.0f)
                r = slope * (over + 4.0f) * (over + 4.0f) / 16.0f;
            reduction[i] = r;
            largest = std::max (largest, r);
        }

        // The gain of -r dB, silence from -120 dB down as in dbToGain.
        for (int i = 0; i < m; ++i)
        {
            const float r = reduction[i];
            const float g = fastExp2 (-0.05f * log2Of10 * r);
            work[i] = r > 0.0f ? (r >= 120.0f ? 0.0f : g) : 1.0f;
        }
        for (int i = 0; i < m; ++i)
            x[i] = x[i] * work[i] * wetGain * b + x[i] * dryGain * dryShare;
    }

    meanSquare = ms;
    envelopeDb = env;
    compReductionDb = largest;
}

} // namespace vrig
