/*
 * Checks that two biquads stepped together as a pair give the same bits as the same filters run
 * one after the other. Two filters are designed and copied for the pair, then both forms are fed
 * random runs of several lengths. After a run the pair stores its state into the copies, which
 * load the next one, so a fault in the hand-over between runs shows as well as one in the
 * arithmetic.
 */
#include "engine/BiquadPair.h"
#include "engine/Xorshift.h"
#if defined(__SSE2__)
#include "engine/Sse2Lanes.h"
#endif

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vrig;

namespace
{
constexpr double fs4 = 192000.0;

// A run as the amp head drives a pair: the first sample into the first
// section only, then both lanes, then the last sample out of the second.
template <typename Pair>
std::vector<float> runPair (Pair& pair, const float* x, int n)
{
    std::vector<float> y ((size_t) n);
    // The pair lags by one sample. With n = 3, x[0] only primes the first section, step (x[1])
    // returns y[0], step (x[2]) returns y[1] and stepSecond drains y[2]. n must be at least 1; at
    // 1 the loop is skipped.
    pair.stepFirst (x[0]);
    for (int s = 1; s < n; ++s)
        y[(size_t) s - 1] = pair.step (x[s]);
    y[(size_t) n - 1] = pair.stepSecond();
    return y;
}
// The pair as built here, and with the SSE2 wrappers other compilers use.
template <typename Pair>
class BiquadPairVariants : public testing::Test
{};
#if defined(__SSE2__)
using PairVariants = testing::Types<BiquadPair, BiquadPairOf<sse2::Double2>>;
#else
using PairVariants = testing::Types<BiquadPair>;
#endif
TYPED_TEST_SUITE (BiquadPairVariants, PairVariants);
} // namespace

TYPED_TEST (BiquadPairVariants, EqualsTheScalarCascadeBitForBitOverRunsOfAnyLength)
{
    using Design = std::function<void (Biquad&, Biquad&)>;
    const std::pair<const char*, Design> designs[] = {
        { "clean low-pass",
          [] (Biquad& a, Biquad& b) {
              designLowPass (a, fs4, 180.0, butterworthQ);
              designLowPass (b, fs4, 180.0, butterworthQ);
          } },
        { "depth and presence",
          [] (Biquad& a, Biquad& b) {
              designPeak (a, fs4, 100.0, 0.8, 4.0);
              designHighShelf (b, fs4, 4000.0, 7.0, 0.7);
          } },
        { "band limits",
          [] (Biquad& a, Biquad& b) {
              designHighPass (a, fs4, 45.0, 0.6);
              designLowPass (b, fs4, 9000.0, 0.6);
          } },
    };
    for (const auto& [name, design] : designs)
    {
        Biquad first, second;
        design (first, second);
        Biquad pairFirst = first, pairSecond = second;

        Xorshift32 random (11);
        for (const int n : { 1, 2, 3, 64, 1, 500, 7 })
        {
            std::vector<float> x ((size_t) n);
            for (auto& v : x)
                v = 4.0f * (random.nextUniform() - 0.5f);

            // A new pair per run, so filter state can reach it only through load.
            TypeParam pair;
            pair.load (pairFirst, pairSecond);
            const auto y = runPair (pair, x.data(), n);
            pair.store (pairFirst, pairSecond);

            // The cast to float between the sections is part of the expected result. The scalar
            // filters advance in this loop, so their states can be compared only after it.
            for (int s = 0; s < n; ++s)
                ASSERT_EQ (y[(size_t) s], (float) second.process ((float) first.process (x[(size_t) s])))
                    << name << ", run of " << n << ", sample " << s;
            EXPECT_EQ (pairFirst.z1, first.z1) << name;
            EXPECT_EQ (pairFirst.z2, first.z2) << name;
            EXPECT_EQ (pairSecond.z1, second.z1) << name;
            EXPECT_EQ (pairSecond.z2, second.z2) << name;
        }
    }
}
