#include "engine/Compressor.h"

#include "engine/Filters.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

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
    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float x2 = x * x;
        ms = (ms - x2) * msCoef + x2;
        // +3 dB so that a full-scale sine reads about 0 dB.
        const float detected = 10.0f * std::log10 (ms + 1.0e-12f) + 3.0f;
        followEnvelope (env, detected, attackCoef, releaseCoef);
        const float over = env - threshold;

        float reduction = 0.0f;
        if (over > 4.0f)
            reduction = slope * over;
        else if (over > -4.0f)
            reduction = slope * (over + 4.0f) * (over + 4.0f) / 16.0f;

        const float compGain = reduction > 0.0f ? dbToGain (-reduction) : 1.0f;
        samples[i] = x * compGain * wetGain * b + x * dryGain * dryShare;
        largest = std::max (largest, reduction);
    }

    meanSquare = ms;
    envelopeDb = env;
    compReductionDb = largest;
}

} // namespace vrig
