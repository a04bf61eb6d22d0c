#pragma once
// A power-of-two float ring with the engine's one fractional read: a
// four-point cubic Hermite (Catmull-Rom) interpolation. Every delay-based
// effect reads its lines through this so they all sound alike.
#include "engine/Denormals.h"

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
    return y1
        + t
        * (0.5f * (y2 - y0)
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
    return cubicHermite (ring[base & mask], ring[(base - 1) & mask], ring[(base - 2) & mask], ring[(base - 3) & mask],
                         t);
}

// Many reads at once: out[i] reads `delays[i]` as if the write index were
// firstWrite + i. Limits as cubicRead, with `longest` as the upper one. The
// gathers run apart from the arithmetic so the latter vectorises.
constexpr int maxReadSpan = 64;
inline void cubicReadSpan (const float* ring, uint32_t mask, uint32_t firstWrite, const float* delays, float longest,
                           float* out, int count) noexcept
{
    int32_t whole[maxReadSpan];
    float t[maxReadSpan], y0[maxReadSpan], y1[maxReadSpan], y2[maxReadSpan], y3[maxReadSpan];
    for (int i = 0; i < count; ++i)
    {
        const float d = std::min (std::max (delays[i], 1.0f), longest);
        whole[i] = (int32_t) d;
        t[i] = d - (float) whole[i];
    }
    for (int i = 0; i < count; ++i)
    {
        const uint32_t base = firstWrite + (uint32_t) i - (uint32_t) whole[i];
        y0[i] = ring[base & mask];
        y1[i] = ring[(base - 1) & mask];
        y2[i] = ring[(base - 2) & mask];
        y3[i] = ring[(base - 3) & mask];
    }
    for (int i = 0; i < count; ++i)
        out[i] = cubicHermite (y0[i], y1[i], y2[i], y3[i], t[i]);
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

    // Block forms of the above for lines read and written a span at a time:
    // count samples from ring position `from` on, wrapping at the end.
    void copyOut (uint32_t from, float* dst, int count) const noexcept
    {
        for (int j = 0; j < count;)
        {
            const uint32_t p = (from + (uint32_t) j) & mask;
            const int run = std::min (count - j, (int) (mask + 1 - p));
            std::copy (data.data() + p, data.data() + p + run, dst + j);
            j += run;
        }
    }

    // count samples from ring position `from` on as one contiguous run: in
    // place when they do not wrap, else copied into scratch.
    const float* span (uint32_t from, int count, float* scratch) const noexcept
    {
        const uint32_t p = from & mask;
        if (p + (uint32_t) count <= mask + 1)
            return data.data() + p;
        copyOut (p, scratch, count);
        return scratch;
    }

    void pushSpan (const float* src, int count) noexcept
    {
        for (int j = 0; j < count;)
        {
            const int run = std::min (count - j, (int) (mask + 1 - write));
            std::copy (src + j, src + j + run, data.data() + write);
            write = (write + (uint32_t) run) & mask;
            j += run;
        }
    }
};

} // namespace vrig
