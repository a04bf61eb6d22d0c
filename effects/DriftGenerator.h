#pragma once
// A smooth random wander in -1..1: a new random target `rate` times per
// sample, reached along a raised-cosine curve. Seeds are fixed so every
// render is reproducible.
#include "effects/SineTurns.h"
#include "engine/Xorshift.h"

namespace vrig
{

struct DriftGenerator
{
    Xorshift32 random;
    float previous = 0.0f, current = 0.0f;
    float position = 1.0f; // draws a target on its first step
    float rate = 0.0f;

    explicit DriftGenerator (uint32_t seed = 1) noexcept : random (seed) {}

    // The next count values. The draws run first so the curve vectorises.
    void fill (float* out, int count) noexcept
    {
        constexpr int most = 64;
        float from[most], to[most], at[most];
        for (int start = 0; start < count; start += most)
        {
            const int m = count - start < most ? count - start : most;
            float p = position, a = previous, b = current;
            for (int i = 0; i < m; ++i)
            {
                p += rate;
                if (p >= 1.0f)
                {
                    p -= (float) (int) p;
                    a = b;
                    b = 2.0f * random.nextUniform() - 1.0f;
                }
                from[i] = a;
                to[i] = b;
                at[i] = p;
            }
            position = p;
            previous = a;
            current = b;
            for (int i = 0; i < m; ++i)
                out[start + i] = from[i] + (to[i] - from[i]) * (0.5f - 0.5f * sinTurns (0.5f * at[i] + 0.25f));
        }
    }
};

} // namespace vrig
