#pragma once
// sin(2*pi*x) with x in turns, as a branch-free polynomial so the LFO loops
// vectorise. Absolute error below 1e-7 for x in [-0.5, 2).
namespace vrig
{

inline float sinTurns (float x) noexcept
{
    float r = x - (float) (int) (x + 0.5f); // [-0.5, 0.5]
    r = r > 0.25f ? 0.5f - r : r;           // fold onto [-0.25, 0.25]
    r = r < -0.25f ? -0.5f - r : r;
    const float a = 6.28318530718f * r;
    const float a2 = a * a;
    return a * (1.0f - a2 / 6.0f * (1.0f - a2 / 20.0f * (1.0f - a2 / 42.0f * (1.0f - a2 / 72.0f * (1.0f - a2 / 110.0f)))));
}

} // namespace vrig
