#include "engine/Compressor.h"

#include "engine/FastMath.h"
#include "engine/Filters.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrig
{
namespace
{
constexpr int chunk = 64;
constexpr float log10Of2 = 0.30102999566398120f;
constexpr float log2Of10 = 3.3219280948873623f;

// Gain reduction in dB for an envelope `over` dB above the threshold, with
// an 8 dB soft knee.
inline float reductionDb (float over, float slope) noexcept
{
    const float knee = slope * (over + 4.0f) * (over + 4.0f) / 16.0f;
    return over > 4.0f ? slope * over : (over > -4.0f ? knee : 0.0f);
}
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

    float ms = meanSquare, env = envelopeDb, loudest = std::numeric_limits<float>::lowest();
    auto meanSquareStep = [&ms, msCoef] (float x) noexcept {
        const float x2 = x * x;
        ms = (ms - x2) * msCoef + x2;
        return ms + 1.0e-12f;
    };

    // The two recursions, mean square and dB envelope, each wait on their
    // own previous sample. They run a chunk apart in one loop, the mean
    // square of the next chunk beside the envelope of this one, so their
    // latencies overlap. The rest runs over whole chunks and vectorises.
    float power[chunk], detected[chunk], envelope[chunk], gain[chunk];
    int m = std::min (chunk, count);
    for (int i = 0; i < m; ++i)
        power[i] = meanSquareStep (samples[i]);

    for (int start = 0; start < count; start += m)
    {
        float* x = samples + start;
        m = std::min (chunk, count - start);
        // +3 dB so that a full-scale sine reads about 0 dB.
        for (int i = 0; i < m; ++i)
            detected[i] = 10.0f * (log10Of2 * fastLog2 (power[i])) + 3.0f;

        const float* ahead = x + m;
        const int mAhead = std::max (0, std::min (chunk, count - start - m));
        const int both = std::min (m, mAhead);
        for (int i = 0; i < both; ++i)
        {
            followEnvelope (env, detected[i], attackCoef, releaseCoef);
            envelope[i] = env;
            loudest = std::max (loudest, env);
            power[i] = meanSquareStep (ahead[i]);
        }
        for (int i = both; i < m; ++i)
        {
            followEnvelope (env, detected[i], attackCoef, releaseCoef);
            envelope[i] = env;
            loudest = std::max (loudest, env);
        }
        for (int i = both; i < mAhead; ++i)
            power[i] = meanSquareStep (ahead[i]);

        // The gain of -reduction dB, silence from -120 dB down as in dbToGain.
        for (int i = 0; i < m; ++i)
        {
            const float r = reductionDb (envelope[i] - threshold, slope);
            const float g = fastExp2 (-0.05f * log2Of10 * r);
            gain[i] = r > 0.0f ? (r >= 120.0f ? 0.0f : g) : 1.0f;
        }
        for (int i = 0; i < m; ++i)
            x[i] = x[i] * gain[i] * wetGain * b + x[i] * dryGain * dryShare;
    }

    // The reduction grows with the envelope, so the block's largest is that
    // of its loudest envelope.
    meanSquare = ms;
    envelopeDb = env;
    compReductionDb = reductionDb (loudest - threshold, slope);
}

} // namespace vrig
