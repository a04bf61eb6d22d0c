#pragma once
// sin(2*pi*x) with x in turns, as a branch-free polynomial so the LFO loops
// vectorise. Absolute error below 1e-7 for x in [-0.5, 2).
#include <algorithm>

namespace vrig
{

inline float sinTurns (float x) noexcept
{
    float r = x - (float) (int) (x + 0.5f);           // [-0.5, 0.5]
    r = std::max (std::min (r, 0.5f - r), -0.5f - r); // fold onto [-0.25, 0.25]
    const float a = 6.28318530718f * r;
    const float a2 = a * a;
    return a
        * (1.0f
           - a2 * (1.0f / 6.0f)
               * (1.0f
                  - a2 * (1.0f / 20.0f)
                      * (1.0f - a2 * (1.0f / 42.0f) * (1.0f - a2 * (1.0f / 72.0f) * (1.0f - a2 * (1.0f / 110.0f))))));
}

} // namespace vrig
