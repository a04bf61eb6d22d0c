#pragma once
// Clearing of decaying states, in two strengths.
//
// flushTiny: feedback paths and filter tails of the stereo effects decay
// towards zero for ever in silence; whatever falls below -300 dB is cleared
// so that it never reaches the slow denormal range (a NaN is dropped too).
//
// flushDenormal: clears only true denormals, which the processor's
// flush-to-zero mode never produces, so a stage using it sounds the same
// with and without that mode (tests and tools run without it).
#include "engine/Filters.h"

#include <cmath>
#include <limits>

namespace vrig
{

constexpr double tinyLevel = 1.0e-15; // -300 dB

static_assert ((float) tinyLevel == 1.0e-15f, "one threshold for floats and doubles");

inline float flushTiny (float v) noexcept { return std::fabs (v) >= (float) tinyLevel ? v : 0.0f; }

// A section's two states are cleared together once both are tiny, so a
// ringing section is never cut in the middle of a cycle.
inline void flushTiny (Biquad& b) noexcept
{
    if (std::fabs (b.z1) < tinyLevel && std::fabs (b.z2) < tinyLevel)
        b.reset();
}

template <typename T>
inline void flushDenormal (T& state) noexcept
{
    if (std::fabs (state) < std::numeric_limits<T>::min())
        state = T (0);
}

inline void flushDenormal (Biquad& b) noexcept
{
    flushDenormal (b.z1);
    flushDenormal (b.z2);
}

} // namespace vrig
