// The SSE2 wrappers that compilers without vector extensions build the
// hand-vectorised stages with must give the extensions' bits exactly.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))

#include "engine/PreampLanes.h"
#include "engine/Sse2Lanes.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace vrig;

namespace
{
// Comparing bits tells 0.0 from -0.0, which == calls equal. memcpy reads them without breaking the
// aliasing rules.
uint32_t bitsOf (float x)
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

// Equal bits, but any NaN matches any NaN: which operand's NaN an
// operation passes on depends on the order the compiler puts its operands
// in, which commutative operations leave free.
template <typename A, typename B>
void expectSameLanes (const A& native, const B& wrapped, const char* what)
{
    for (int l = 0; l < 4; ++l)
    {
        const float n = native[l], w = wrapped[l];
        // A NaN on the wrapped side alone fails too: it lands in the other branch, where its bits
        // can't equal those of a number.
        if (std::isnan (n))
            EXPECT_TRUE (std::isnan (w)) << what << ", lane " << l;
        else
            EXPECT_EQ (bitsOf (n), bitsOf (w)) << what << ", lane " << l;
    }
}

// Mask lanes are integers, -1 for true and 0 for false, so a wrapper giving 1 for true fails.
template <typename A, typename B>
void expectSameMask (const A& native, const B& wrapped, const char* what)
{
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ (native[l], wrapped[l]) << what << ", lane " << l;
}
} // namespace

TEST (VectorLanes, Sse2WrappersGiveTheExtensionsBitsOnEdgeValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    const std::vector<float> values { 0.0f, -0.0f, 1.0f, -1.5f, 3.0e38f, -1.0e-30f, denormal, inf, -inf, nan, -nan };

    // Every pair of values meets in some lane.
    for (size_t i = 0; i < values.size(); ++i)
    {
        // Eleven values in steps of four give j = 0, 4 and 8. In the last round pick (3) asks for
        // index 11, which wraps to 0 and fills the fourth lane.
        for (size_t j = 0; j < values.size(); j += 4)
        {
            auto pick = [&] (size_t k) { return values[(j + k) % values.size()]; };
            const float a0 = values[i], b0 = pick (0), b1 = pick (1), b2 = pick (2), b3 = pick (3);

            // The sign flip and the halving give a different values across its lanes, so a wrapper
            // that spread lane 0 over all of them would be caught.
            const Float4 a { a0, -a0, a0, 0.5f * a0 }, b { b0, b1, b2, b3 };
            const sse2::Float4 wa { a0, -a0, a0, 0.5f * a0 }, wb { b0, b1, b2, b3 };

            expectSameLanes (a + b, wa + wb, "a + b");
            expectSameLanes (a - b, wa - wb, "a - b");
            expectSameLanes (a * b, wa * wb, "a * b");
            expectSameLanes (a / b, wa / wb, "a / b");
            // Negation must flip the sign bit: 0 - x would give 0.0 instead of -0.0 for x = 0.0.
            expectSameLanes (-a, -wa, "-a");
            expectSameLanes (a + b0, wa + b0, "a + scalar");
            expectSameLanes (b1 * a, b1 * wa, "scalar * a");
            expectSameLanes (absolute (b), absolute (wb), "absolute");
            expectSameLanes (squareRoot (b), squareRoot (wb), "squareRoot");
            // With a NaN on either side all three comparisons are false, so a >= b can't be built
            // by inverting a < b.
            expectSameMask (a < b, wa < wb, "a < b");
            expectSameMask (a > b, wa > wb, "a > b");
            expectSameMask (a >= b, wa >= wb, "a >= b");
            expectSameLanes (select (a < b, a, b), select (wa < wb, wa, wb), "select");

            Float4 sum = a;
            sum += b;
            sse2::Float4 wrappedSum = wa;
            wrappedSum += wb;
            expectSameLanes (sum, wrappedSum, "+=");
        }
    }
}

TEST (VectorLanes, PreampLanesBuiltOnTheWrappersMatchBitForBit)
{
    using Wrapped = PreampLanesOf<sse2::Float4, sse2::Int4>;
    PreampLanes native {}; // states at rest, as the wrappers start
    Wrapped wrapped;

    // Coefficients and states in the ranges the amp head loads; the
    // shaper sees both signs, the envelope rises and falls.
    Xorshift32 random (5);
    // Maps a uniform draw linearly onto the range: 0.25 between -2 and 2 gives -1. All draws share
    // one generator, so adding or reordering a load changes every value after it.
    auto draw = [&] (float low, float high) { return low + (high - low) * random.nextUniform(); };
    // One draw goes into the same lane of both objects, since a second draw would give them
    // different inputs. The two member pointers are deduced separately because the lane types
    // differ.
    auto load = [&] (auto PreampLanes::*nativeField, auto Wrapped::*wrappedField, float low, float high) {
        for (int l = 0; l < 4; ++l)
        {
            const float v = draw (low, high);
            (native.*nativeField)[l] = v;
            (wrapped.*wrappedField)[l] = v;
        }
    };
    load (&PreampLanes::cb0, &Wrapped::cb0, 0.9f, 1.0f);
    load (&PreampLanes::cb1, &Wrapped::cb1, -1.0f, -0.9f);
    load (&PreampLanes::ca1, &Wrapped::ca1, -0.999f, -0.9f);
    load (&PreampLanes::sb0, &Wrapped::sb0, 1.0f, 2.0f);
    load (&PreampLanes::sb1, &Wrapped::sb1, -1.5f, -0.5f);
    load (&PreampLanes::sa1, &Wrapped::sa1, -0.99f, -0.5f);
    load (&PreampLanes::lb0, &Wrapped::lb0, 0.05f, 0.3f);
    load (&PreampLanes::lb1, &Wrapped::lb1, 0.05f, 0.3f);
    load (&PreampLanes::la1, &Wrapped::la1, -0.9f, -0.4f);
    load (&PreampLanes::gain, &Wrapped::gain, 1.0f, 40.0f);
    load (&PreampLanes::bias, &Wrapped::bias, -0.3f, 0.3f);
    load (&PreampLanes::rest, &Wrapped::rest, -0.3f, 0.3f);
    load (&PreampLanes::attack, &Wrapped::attack, 0.9f, 0.99f);
    load (&PreampLanes::release, &Wrapped::release, 0.99f, 0.9999f);

    for (int step = 0; step < 4000; ++step)
    {
        const float x = draw (-2.0f, 2.0f);
        // Lane 0 takes the new sample and each other lane takes what its left neighbour put out
        // one step earlier. The sample of step 1 thus works its way to lane 3 by step 4. Each side
        // feeds on its own outputs, so a difference in one lane carries into the next.
        const PreampLanes::Lanes in { x, native.out[0], native.out[1], native.out[2] };
        const Wrapped::Lanes wrappedIn { x, wrapped.out[0], wrapped.out[1], wrapped.out[2] };
        // Steps 0, 7, 14 and so on take the masked variant, so both variants run on states the
        // other has left behind.
        if (step % 7 == 0)
        {
            // The partial steps at the ends of a run, lanes masked off at random.
            PreampLanes::Mask front, back;
            Wrapped::Mask wrappedFront, wrappedBack;
            for (int l = 0; l < 4; ++l)
            {
                // True is -1, all bits set, so that a mask can work bitwise. Both sides get the
                // same draw, while front and back are drawn apart, so a lane may be set in both,
                // one or neither.
                front[l] = wrappedFront[l] = random.nextUniform() < 0.5f ? -1 : 0;
                back[l] = wrappedBack[l] = random.nextUniform() < 0.5f ? -1 : 0;
            }
            native.step<false> (in, front, back);
            wrapped.step<false> (wrappedIn, wrappedFront, wrappedBack);
        }
        else
        {
            native.step<true> (in);
            wrapped.step<true> (wrappedIn);
        }
        // The states are compared as well as the output, because a difference in them might reach
        // the output only steps later.
        expectSameLanes (native.out, wrapped.out, "out");
        expectSameLanes (native.env, wrapped.env, "env");
        expectSameLanes (native.ls, wrapped.ls, "low-pass state");
        // Stops at the first bad step. The states carry over, so one difference could fail
        // thousands of later steps and bury the step that matters.
        if (HasFailure())
            FAIL() << "first difference at step " << step;
    }
}

#endif
