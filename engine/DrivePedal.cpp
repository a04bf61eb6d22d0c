#include "engine/DrivePedal.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
float clamp01 (float x) noexcept { return std::min (std::max (x, 0.0f), 1.0f); }

int validType (int32_t t) noexcept { return t >= 0 && t < DrivePedal::numTypes ? (int) t : 0; }
} // namespace

const char* driveTypeName (int index) noexcept
{
    static const char* const names[] = { "Screamer", "Distortion", "Fuzz", "Bass Drive" };
    return names[validType (index)];
}

float DrivePedal::driveGainDb (int t, float driveKnob) noexcept
{
    const float k = clamp01 (driveKnob * 0.1f);
    switch (validType (t))
    {
        case 1: return 54.0f * k + 6.0f;
        case 2: return 30.0f * k + 10.0f;
        case 3: return 40.0f * k + 6.0f;
        default: return 41.0f * k;
    }
}

void DrivePedal::prepare (double fs) noexcept
{
    sampleRate = fs;
    const auto c = (float) smoothingCoefficient (0.03, fs);
    driveSmoother.c = c;
    levelSmoother.c = c;
    design();
    reset();
}

void DrivePedal::update (const EngineSettings& s) noexcept
{
    // Only the type and the tone move filters; drive, level and blend act
    // through per-block targets.
    if (s.drvType != designedType || std::fabs (s.drvTone - designedTone) > 0.001f)
        redesign = true;
    on = s.drvOn;
    type = s.drvType;
    drive = s.drvDrive;
    tone = s.drvTone;
    level = s.drvLevel;
    blend = s.drvBlend;
}

void DrivePedal::reset() noexcept
{
    for (auto* p : { &op0, &op1, &op2, &op3, &op4, &op5 })
        p->reset();
    for (auto* b : { &bq0, &bq1, &bq2, &bq3, &bq4, &bq5, &bq6 })
        b->reset();
}

void DrivePedal::design() noexcept
{
    const double fs = sampleRate;
    const double m = clamp01 (tone * 0.1f);
    constexpr double butterworthQ = 0.70710678;

    designOnePoleHighPass (op5, fs, 15.0);
    switch (validType (type))
    {
        case 0:
            designOnePoleHighPass (op0, fs, 720.0);
            designOnePoleLowPass (op3, fs, 6000.0);
            designOnePoleLowPass (op2, fs, 900.0 * std::pow (8.0, m));
            break;
        case 1:
            designOnePoleHighPass (op1, fs, 60.0);
            designOnePoleHighPass (op0, fs, 1200.0);
            designOnePoleLowPass (op2, fs, 600.0 * std::pow (20.0, m));
            designOnePoleLowPass (op3, fs, 14000.0);
            break;
        case 2:
            designOnePoleHighPass (op1, fs, 90.0);
            designOnePoleHighPass (op4, fs, 60.0);
            designLowPass (bq4, fs, 450.0, 0.6);
            designHighPass (bq5, fs, 1100.0, 0.6);
            designOnePoleLowPass (op3, fs, 9000.0);
            break;
        case 3:
            designLowPass (bq0, fs, 250.0, butterworthQ);
            designLowPass (bq1, fs, 250.0, butterworthQ);
            designHighPass (bq2, fs, 250.0, butterworthQ);
            designHighPass (bq3, fs, 250.0, butterworthQ);
            designPeak (bq6, fs, std::min (600.0, 0.49 * fs), 0.8, 4.0);
            designOnePoleLowPass (op2, fs, 1500.0 * std::pow (6.0, m));
            designOnePoleLowPass (op3, fs, 12000.0);
            break;
        default: break;
    }
    designedType = type;
    designedTone = tone;
    redesign = false;
}

void DrivePedal::process (float* samples, int count) noexcept
{
    if (redesign)
        design();
    if (! on)
        return;

    const float driveTarget = dbToGain (driveGainDb (type, drive));
    const float levelTarget = dbToGain (level);
    const float d = clamp01 (blend);

    switch (validType (type))
    {
        case 1: run<1> (samples, count, driveTarget, levelTarget, d); break;
        case 2: run<2> (samples, count, driveTarget, levelTarget, d); break;
        case 3: run<3> (samples, count, driveTarget, levelTarget, d); break;
        default: run<0> (samples, count, driveTarget, levelTarget, d); break;
    }
}

template <int circuit>
void DrivePedal::run (float* samples, int count, float driveTarget, float levelTarget, float d) noexcept
{
    const float m = clamp01 (tone * 0.1f);
    const float dryShare = 1.0f - d;

    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float g = driveSmoother.step (driveTarget);
        float t;

        if constexpr (circuit == 0)
        {
            // Clipped mids added back onto the dry signal.
            const float u = g * op0.process (x) / 0.45f;
            const float z = 0.45f * softClip (u) + x;
            t = op2.process (op3.process (z));
        }
        else if constexpr (circuit == 1)
        {
            const float w = op1.process (x);
            const float a = (0.25f * w + op0.process (w)) * g;
            const float q = a / std::sqrt (4.0f * a * a + 1.0f);
            t = 1.6f * op2.process (op3.process (q));
        }
        else if constexpr (circuit == 2)
        {
            const float a = softClip (g * op1.process (x));
            const float b = softClip (6.0f * op4.process (a));
            const auto lo = (float) bq4.process ((double) b);
            const auto hi = (float) bq5.process ((double) b);
            const float e = 1.4f * m * hi + (1.0f - m) * lo;
            t = 0.7f * op3.process (e);
        }
        else
        {
            // Linkwitz-Riley split at 250 Hz: only the upper band distorts.
            const auto lo = (float) bq1.process ((double) (float) bq0.process ((double) x));
            const auto hi = (float) bq3.process ((double) (float) bq2.process ((double) x));
            const float q = 0.4f * softClip (g * hi);
            const auto p = (float) bq6.process ((double) q);
            t = lo + op2.process (op3.process (p));
        }

        const float levelGain = levelSmoother.step (levelTarget);
        samples[i] = (dryShare * x + op5.process (t) * d) * levelGain;
    }
}

} // namespace vrig
