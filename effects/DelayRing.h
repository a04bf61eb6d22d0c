#pragma once
// A power-of-two float ring with the engine's one fractional read: a
// four-point cubic Hermite (Catmull-Rom) interpolation. Every delay-based
// effect reads its lines through this so they all sound alike.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vrig
{

// Smallest power of two holding at least minSamples.
inline uint32_t ringSizeFor (int minSamples) noexcept
{
    uint32_t size = 1;
    while (size < (uint32_t) minSamples)
        size <<= 1;
    return size;
}

// Interpolates between y1 and y2 at t, in single precision.
inline float cubicHermite (float y0, float y1, float y2, float y3, float t) noexcept
{
    return y1 + t * (0.5f * (y2 - y0)
                     + t * ((y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3) + t * (1.5f * (y1 - y2) + 0.5f * (y3 - y0))));
}

// Reads a ring at a fractional delay: y0..y3 are the samples n, n+1, n+2, n+3
// positions before the write index (the newest sample sits one before it).
// The delay is held within [1, size - 4] so all four taps hold written data.
inline float cubicRead (const float* ring, uint32_t mask, uint32_t write, float delay) noexcept
{
    const float longest = (float) (mask + 1 - 4);
    const float d = delay < 1.0f ? 1.0f : (delay < longest ? delay : longest);
    const uint32_t n = (uint32_t) d;
    const float t = d - (float) n;
    const uint32_t base = write - n;
    return cubicHermite (ring[base & mask], ring[(base - 1) & mask], ring[(base - 2) & mask], ring[(base - 3) & mask], t);
}

struct DelayRing
{
    std::vector<float> data;
    uint32_t mask = 0;
    uint32_t write = 0;

    void allocate (int minSamples)
    {
        data.assign (ringSizeFor (minSamples), 0.0f);
        mask = (uint32_t) data.size() - 1;
        write = 0;
    }

    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        write = 0;
    }

    uint32_t size() const noexcept { return mask + 1; }

    float read (float delay) const noexcept { return cubicRead (data.data(), mask, write, delay); }

    // The sample written `delay` positions before the write index.
    float at (uint32_t delay) const noexcept { return data[(write - delay) & mask]; }

    void push (float v) noexcept
    {
        data[write] = v;
        write = (write + 1) & mask;
    }
};

// Feedback paths decay towards zero for ever in silence; flushing what falls
// below -300 dB keeps them out of the slow denormal range (and drops NaNs).
inline float flushTiny (float v) noexcept { return std::fabs (v) >= 1.0e-15f ? v : 0.0f; }

} // namespace vrig
