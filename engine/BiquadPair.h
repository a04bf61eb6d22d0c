#pragma once
// Two biquads in series, run side by side in the two lanes of one vector:
// lane 0 filters sample s while lane 1 filters sample s - 1 with what lane 0
// gave one step earlier. Each lane does exactly the scalar Biquad's
// arithmetic, and lane 0's output is rounded to 32 bits on its way to
// lane 1 as a cascade of (float) Biquad::process calls rounds it, so the
// pair's outputs equal the cascade's bit for bit at half the instructions.
#include "engine/Filters.h"
#include "engine/VectorLanes.h"

namespace vrig
{

template <typename LaneType>
struct BiquadPairOf
{
    using Lanes = LaneType;

    Lanes b0, b1, b2, a1, a2, z1, z2;
    float carry = 0.0f; // lane 0's latest output, lane 1's next input

    void load (const Biquad& first, const Biquad& second) noexcept
    {
        b0 = Lanes { first.b0, second.b0 };
        b1 = Lanes { first.b1, second.b1 };
        b2 = Lanes { first.b2, second.b2 };
        a1 = Lanes { first.a1, second.a1 };
        a2 = Lanes { first.a2, second.a2 };
        z1 = Lanes { first.z1, second.z1 };
        z2 = Lanes { first.z2, second.z2 };
    }

    void store (Biquad& first, Biquad& second) const noexcept
    {
        first.z1 = z1[0];
        first.z2 = z2[0];
        second.z1 = z1[1];
        second.z2 = z2[1];
    }

    // Sample s into the first section; returns the second's output for s - 1.
    float step (float x) noexcept
    {
        const Lanes in = { (double) x, (double) carry };
        const Lanes y = b0 * in + z1;
        z1 = b1 * in - a1 * y + z2;
        z2 = b2 * in - a2 * y;
        carry = (float) y[0];
        return (float) y[1];
    }

    // The first sample of a run: only the first section moves.
    void stepFirst (float x) noexcept
    {
        const double s1 = z1[1], s2 = z2[1];
        step (x);
        z1[1] = s1;
        z2[1] = s2;
    }

    // The last sample of a run: only the second section moves.
    float stepSecond() noexcept
    {
        const double s1 = z1[0], s2 = z2[0];
        const float held = carry;
        const float y = step (0.0f);
        z1[0] = s1;
        z2[0] = s2;
        carry = held;
        return y;
    }
};

using BiquadPair = BiquadPairOf<Double2>;

} // namespace vrig
