#pragma once
// Level and smoothing helpers shared by every stage of the engine.
#include <cmath>

namespace vrig
{

// -120 dB and below is treated as true silence so that a fader at its
// bottom really mutes instead of leaving a faint signal.
inline float dbToGain (float db) noexcept
{
    if (db <= -120.0f)
        return 0.0f;
    return std::pow (10.0f, 0.05f * db);
}

// A knob or amount read into 0..1. A NaN reads as 0, so a bad value can
// never reach a filter design or a gain.
inline float clamp01 (float x) noexcept
{
    const float low = x > 0.0f ? x : 0.0f;
    return low < 1.0f ? low : 1.0f;
}

inline double smoothingCoefficient (double timeSeconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / (timeSeconds * sampleRate));
}

// One-pole exponential glide toward a target; used for every gain that
// could click if it jumped.
struct ParamSmoother
{
    float v = 0.0f;
    float c = 0.0f;

    float step (float target) noexcept
    {
        v = (v - target) * c + target;
        return v;
    }

    // Whether a step toward target gives v back unchanged. The glide ends
    // there, on the target or a few steps of rounding short of it, and
    // every further step gives the same value.
    bool settled (float target) const noexcept { return (v - target) * c + target == v; }
};

} // namespace vrig
