#pragma once
// The engine's one deterministic random source: 32-bit xorshift with
// shifts 13, 17, 5. Every random sequence in the engine is reproducible.
#include <cstdint>

namespace vrig
{

struct Xorshift32
{
    uint32_t state = 1;

    explicit Xorshift32 (uint32_t seed = 1) noexcept : state (seed == 0 ? 1u : seed) {}

    uint32_t next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // 24-bit uniform value in [0, 1), computed in single precision.
    static float uniform (uint32_t s) noexcept { return (float) (s >> 8) * (1.0f / 16777216.0f); }

    // Advances, then returns a uniform value in [0, 1).
    float nextUniform() noexcept { return uniform (next()); }
};

} // namespace vrig
