#include "engine/NoiseGate.h"

#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

void NoiseGate::prepare (double fs) noexcept
{
    sampleRate = fs;
    // The side chain ignores rumble and fizz so that only playing opens the gate.
    designHighPass (sideHighPass, fs, 70.0, butterworthQ);
    designLowPass (sideLowPass, fs, 5000.0, butterworthQ);
    detectorAttack = (float) smoothingCoefficient (0.0002, fs);
    detectorRelease = (float) smoothingCoefficient (0.012, fs);
    openingCoef = (float) smoothingCoefficient (0.0006, fs);
    reset();
}

void NoiseGate::update (const EngineSettings& s) noexcept
{
    // Switching off only releases the gain: the detector state is kept so
    // that switching on again closes through the normal hold and release.
    // Tracking after the amp is the frame's business.
    on = s.gateOn;
    threshold = s.gateThreshold;
    release = s.gateRelease;
}

void NoiseGate::reset() noexcept
{
    sideHighPass.reset();
    sideLowPass.reset();
    envelope = 0.0f;
    gain = 1.0f;
    holdCounter = 0;
    open = false;
    gateReductionDb = 0.0f;
}

void NoiseGate::process (const float* input, float* gains, int count) noexcept
{
    if (! on)
    {
        std::fill (gains, gains + count, 1.0f);
        gain = 1.0f;
        gateReductionDb = 0.0f;
        return;
    }

    // 6 dB of hysteresis keeps a note decaying around the threshold from chattering.
    const float openLevel = dbToGain (threshold);
    const float closeLevel = dbToGain (threshold - 6.0f);
    const double releaseMs = std::max (release, 5.0f);
    const float releaseCoef = (float) std::exp (-1.0 / (releaseMs * 0.001 * sampleRate));
    const auto holdLength = (int32_t) (0.025 * sampleRate);

    float env = envelope, g = gain;
    int32_t hold = holdCounter;
    bool isOpenNow = open;

    for (int i = 0; i < count; ++i)
    {
        const auto high = (float) sideHighPass.process ((double) input[i]);
        const auto d = (float) sideLowPass.process ((double) high);
        followEnvelope (env, std::fabs (d), detectorAttack, detectorRelease);

        if (env > openLevel)
        {
            isOpenNow = true;
            hold = holdLength;
        }
        else if (env < closeLevel)
        {
            if (hold > 0)
                --hold;
            else
                isOpenNow = false;
        }

        const float target = isOpenNow ? 1.0f : 0.0f;
        const float k = isOpenNow ? openingCoef : releaseCoef;
        g = (g - target) * k + target;
        gains[i] = g;
    }

    envelope = env;
    gain = g;
    holdCounter = hold;
    open = isOpenNow;
    gateReductionDb = -20.0f * std::log10 (std::max (g, 0.0001f));
}

} // namespace vrig
