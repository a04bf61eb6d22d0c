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

    float step() noexcept
    {
        position += rate;
        if (position >= 1.0f)
        {
            position -= (float) (int) position;
            previous = current;
            current = 2.0f * random.nextUniform() - 1.0f;
        }
        const float cosine = sinTurns (0.5f * position + 0.25f); // cos(pi * position)
        return previous + (current - previous) * (0.5f - 0.5f * cosine);
    }
};

} // namespace vrig
