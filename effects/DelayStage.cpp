#include "effects/DelayStage.h"

#include "effects/SineTurns.h"
#include "effects/SyncDivisions.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr double butterworthQ = 0.70710678;

inline float echoFilter (Biquad& hp, Biquad& lp, float x) noexcept
{
    return (float) lp.process ((double) (float) hp.process ((double) x));
}

inline float tapeSaturate (float e) noexcept { return std::tanh (1.3f * e) / 1.3f; }
} // namespace

void DelayStage::prepare (double fs)
{
    sampleRate = fs;
    for (auto& line : lines)
        line.allocate (20 + (int) (2.6 * fs));
    glideCoef = (float) smoothingCoefficient (0.06, fs);
    duckAttack = (float) smoothingCoefficient (0.005, fs);
    duckRelease = (float) smoothingCoefficient (0.3, fs);
    wowIncrement = 0.55 / fs;
    drift.rate = (float) (6.0 / fs);
    designedHighPass = designedLowPass = -1.0f;
    designFilters();
    reset();
}

void DelayStage::update (const EngineSettings& s) noexcept
{
    mode = std::clamp ((int) s.dlyMode, (int) digital, (int) slapback);
    timeMs = s.dlyTime;
    sync = s.dlySync;
    feedback = s.dlyFeedback;
    highPassHz = s.dlyHp;
    lowPassHz = s.dlyLp;
    duck = s.dlyDuck;
    width = s.dlyWidth;
    mix = s.dlyMix;
    tempo = s.tempoBpm > 0.0 ? s.tempoBpm : 120.0;
    designFilters();
}

void DelayStage::designFilters() noexcept
{
    if (std::fabs (highPassHz - designedHighPass) > 0.5f)
    {
        for (auto& f : highPass)
            designHighPass (f, sampleRate, highPassHz, butterworthQ);
        designedHighPass = highPassHz;
    }

    float cutoff = lowPassHz;
    if (mode == tape)
        cutoff = std::min (cutoff, 7000.0f);
    else if (mode == slapback)
        cutoff = std::min (cutoff, 5000.0f);
    if (std::fabs (cutoff - designedLowPass) > 0.5f)
    {
        for (auto& f : lowPass)
            designLowPass (f, sampleRate, cutoff, butterworthQ);
        designedLowPass = cutoff;
    }
}

float DelayStage::delayTimeMs() const noexcept
{
    const double t = sync < 1 ? (double) timeMs : syncDivision (sync).beats * 60000.0 / tempo;
    return std::clamp ((float) t, 1.0f, longestMs);
}

float DelayStage::targetSamples() const noexcept { return (float) ((double) delayTimeMs() * 0.001 * sampleRate); }

void DelayStage::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lines[c].clear();
        highPass[c].reset();
        lowPass[c].reset();
    }
    duckEnvelope = 0.0f;
    smoothedDelay = targetSamples();
}

void DelayStage::process (float* left, float* right, int count) noexcept
{
    const float f = std::clamp (feedback, 0.0f, 0.95f) * (mode == slapback ? 0.3f : 1.0f);
    const Block b { targetSamples(), f, std::clamp (width, 0.0f, 1.0f), std::clamp (mix, 0.0f, 1.0f), 12.0f * duck };

    switch (mode)
    {
        case tape: run<tape> (left, right, count, b); break;
        case pingPong: run<pingPong> (left, right, count, b); break;
        case slapback: run<slapback> (left, right, count, b); break;
        default: run<digital> (left, right, count, b); break;
    }

    // Filter states decay for ever in silence; keep them out of denormals.
    for (auto* filter : { &highPass[0], &highPass[1], &lowPass[0], &lowPass[1] })
        if (std::fabs (filter->z1) < 1.0e-15 && std::fabs (filter->z2) < 1.0e-15)
            filter->reset();
    duckEnvelope = flushTiny (duckEnvelope);
}

template <int mode>
void DelayStage::run (float* left, float* right, int count, const Block& b) noexcept
{
    const float fs = (float) sampleRate;
    // The right line runs up to 2 % longer with width to decorrelate the sides.
    const float rightStretch = mode == pingPong ? 1.0f : 1.0f + 0.02f * b.width;
    DelayRing& lineL = lines[0];
    DelayRing& lineR = lines[1];

    for (int i = 0; i < count; ++i)
    {
        const float xL = left[i], xR = right[i];

        smoothedDelay = (smoothedDelay - b.target) * glideCoef + b.target;
        float d = smoothedDelay;

        if constexpr (mode == tape)
        {
            const float wander = drift.step();
            const float wow = sinTurns ((float) wowPhase);
            wowPhase += wowIncrement;
            if (wowPhase >= 1.0)
                wowPhase -= 1.0;
            d += 0.0012f * fs * wow + 0.00015f * fs * wander;
        }

        float eL = flushTiny (echoFilter (highPass[0], lowPass[0], lineL.read (d)));
        float eR = flushTiny (echoFilter (highPass[1], lowPass[1], lineR.read (d * rightStretch)));

        const float m = 0.5f * (xL + xR);
        if constexpr (mode == pingPong)
        {
            // The input enters the left line only; each echo crosses sides.
            lineL.push (flushTiny (m + b.feedback * eR));
            lineR.push (flushTiny (b.feedback * eL));
        }
        else
        {
            if constexpr (mode == tape)
            {
                eL = tapeSaturate (eL);
                eR = tapeSaturate (eR);
            }
            lineL.push (flushTiny (xL + b.feedback * eL));
            lineR.push (flushTiny (xR + b.feedback * eR));
        }

        followEnvelope (duckEnvelope, std::fabs (m), duckAttack, duckRelease);

        const float mid = 0.5f * (eL + eR);
        const float side = 0.5f * (eL - eR) * b.width;
        const float gain = b.mix / (1.0f + b.duckAmount * duckEnvelope);
        left[i] = xL + (mid + side) * gain;
        right[i] = xR + (mid - side) * gain;
    }
}

} // namespace vrig
