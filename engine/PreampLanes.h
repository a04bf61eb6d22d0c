#pragma once
// Up to four consecutive preamp stages side by side in the lanes of one
// vector. Each step runs every stage's front half (filters, bias shift,
// envelope) on one sample and its back half (shaper, low-pass) on the
// sample before, so the step's two halves do not wait for each other;
// lane l runs two samples behind lane l - 1, on what lane l - 1 gave one
// step earlier. Every lane does exactly the scalar stage's arithmetic
// (both branches of the shaper are formed and one is picked), so the
// stages' outputs are unchanged bit for bit at a fraction of the
// instructions.
#include "engine/VectorLanes.h"

namespace vrig
{

template <typename LaneType, typename MaskType>
struct PreampLanesOf
{
    using Lanes = LaneType;
    using Mask = MaskType;
    static constexpr int width = 4;

    // Coupling high-pass, cathode shelf (the identity for a stage without
    // one: with its state at zero it passes every finite value unchanged
    // but for the sign of a zero, which the bias sum below makes +0 in
    // either case) and output low-pass.
    Lanes cb0, cb1, ca1, cs;
    Lanes sb0, sb1, sa1, ss;
    Lanes lb0, lb1, la1, ls;
    Lanes gain, bias, rest, env, attack, release;
    Lanes shaperIn; // the front halves' latest results, the back halves' next inputs
    Lanes out;      // the back halves' latest results, the next lanes' next inputs

    // One sample into every lane's front half, the front's previous result
    // into its back half. Lanes where a mask is 0 keep that half's states.
    template <bool AllValid>
    void step (Lanes in, Mask frontValid = Mask {}, Mask backValid = Mask {}) noexcept
    {
        const Lanes zero = {}, one = zero + 1.0f;

        // The back half: the tube shaper, soft toward +1, softer toward
        // -1.6; every stage inverts and rests at zero output.
        const Lanes u = shaperIn;
        const Lanes positive = u / squareRoot (one + u * u);
        const Lanes negative = u / (one - 0.625f * u);
        const Lanes shaped = select (u >= zero, positive, negative);
        const Lanes o = -(shaped - rest);
        const Lanes y = lb0 * o + ls;
        const Lanes newLs = lb1 * o - la1 * y;

        // The front half: coupling, shelf, bias shift and its envelope.
        const Lanes coupled = cb0 * in + cs;
        const Lanes newCs = cb1 * in - ca1 * coupled;
        const Lanes shelved = sb0 * coupled + ss;
        const Lanes newSs = sb1 * coupled - sa1 * shelved;
        const Lanes v = shelved * gain + bias - 0.35f * env;
        const Lanes rising = select (v < zero, zero, v); // std::max (v, 0.0f), NaN kept
        const Lanes k = select (rising > env, attack, release);
        const Lanes newEnv = (env - rising) * k + rising;

        if constexpr (AllValid)
        {
            cs = newCs;
            ss = newSs;
            env = newEnv;
            ls = newLs;
        }
        else
        {
            cs = select (frontValid, newCs, cs);
            ss = select (frontValid, newSs, ss);
            env = select (frontValid, newEnv, env);
            ls = select (backValid, newLs, ls);
        }
        shaperIn = v;
        out = y;
    }
};

using PreampLanes = PreampLanesOf<Float4, Int4>;

} // namespace vrig
