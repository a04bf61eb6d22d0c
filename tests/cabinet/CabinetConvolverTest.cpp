/*
 * Checks the convolver sample by sample against a direct double-precision sum, then three special
 * cases: a one-tap kernel, several weighted sources, and two instruction-set implementations that
 * must agree bit for bit. Each test calls prepare, then setSource, then recomputeMixedHead, and
 * only then process. setSource receives a raw pointer, so the test keeps the kernel objects in
 * locals that live as long as the convolver.
 */
#include "cabinet/CabinetConvolver.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;

namespace
{
// Computes y[n] as the sum of h[j] * x[n - j]. The bound j <= n treats input before the start as
// zero and keeps the unsigned n - j from wrapping round.
double directOutput (const std::vector<float>& x, const std::vector<float>& h, size_t n)
{
    double sum = 0.0;
    for (size_t j = 0; j < h.size() && j <= n; ++j)
        sum += (double) h[j] * x[n - j];
    return sum;
}
} // namespace

TEST (CabinetConvolver, EqualsDirectConvolution)
{
    // 128 taps fill one partition exactly and 129 spill a single tap into the next; the longer
    // kernels need many partitions.
    for (const size_t taps : { 1u, 128u, 129u, 5000u, 24000u })
    {
        const auto h = test::noise ((int) taps, 1.0f, 3u + (uint32_t) taps);
        const auto kernel = makeKernel (h);
        const auto x = test::noise ((int) taps + 3000, 1.0f, 11);

        CabinetConvolver conv;
        conv.prepare (48000.0);
        conv.setSource (0, kernel.get(), 1.0f);
        conv.recomputeMixedHead();

        // Irregular block sizes cross the 128-sample partitions anywhere.
        std::vector<float> y (x.size());
        const int sizes[] = { 1, 37, 128, 200, 64, 511 };
        for (size_t done = 0, k = 0; done < x.size(); ++k)
        {
            // The last block shrinks to what remains, so process never runs past the end of x or
            // y.
            const int n = (int) std::min ((size_t) sizes[k % 6], x.size() - done);
            conv.process (x.data() + done, y.data() + done, n);
            done += (size_t) n;
        }

        // Every output sample up to 2000, then a sparse set through the
        // whole kernel length and past it.
        double maxError = 0.0, maxRef = 0.0;
        // One direct sum costs up to 24000 products, hence the step of 7 once the early samples
        // are covered.
        for (size_t i = 0; i < x.size(); i += i < 2000 ? 1 : 7)
        {
            const double ref = directOutput (x, h, i);
            maxError = std::max (maxError, std::fabs (ref - y[i]));
            maxRef = std::max (maxRef, std::fabs (ref));
        }
        // Dividing by the largest reference value lets one tolerance serve both 1 tap and 24000
        // taps.
        EXPECT_LT (maxError / maxRef, 1e-5) << taps << " taps";
    }
}

TEST (CabinetConvolver, OneTapKernelPassesTheSignalWithoutDelay)
{
    const auto kernel = makeKernel ({ 1.0f });
    CabinetConvolver conv;
    conv.prepare (44100.0);
    conv.setSource (2, kernel.get(), 1.0f);
    conv.recomputeMixedHead();

    auto x = test::noise (1000, 1.0f, 4);
    const auto original = x;
    conv.process (x.data(), x.data(), (int) x.size()); // in place
    // A tap of 1 at gain 1 needs no rounding, so the comparison is exact.
    EXPECT_EQ (x, original);
}

TEST (CabinetConvolver, SourcesAddWithTheirGains)
{
    // Two long kernels weighted 0.75 and -0.5 give the convolution with
    // their weighted sum, through the head and the tail alike.
    const auto ha = test::noise (700, 1.0f, 21), hb = test::noise (300, 1.0f, 22);
    std::vector<float> sum (700);
    // hb counts as zero beyond its 300 taps, so from there on sum holds only 0.75 * ha.
    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = 0.75f * ha[i] - (i < hb.size() ? 0.5f * hb[i] : 0.0f);
    const auto ka = makeKernel (ha), kb = makeKernel (hb);

    CabinetConvolver conv;
    conv.prepare (48000.0);
    conv.setSource (0, ka.get(), 0.75f);
    conv.setSource (3, kb.get(), -0.5f);
    conv.recomputeMixedHead();

    const auto x = test::noise (2000, 1.0f, 23);
    std::vector<float> y (x.size());
    conv.process (x.data(), y.data(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (y[i], directOutput (x, sum, i), 1e-4) << i;
}

TEST (CabinetConvolver, BaselineAndWidestInstructionSetsGiveIdenticalOutput)
{
    const auto& baseline = baselineConvolutionKernels();
    const auto& widest = widestConvolutionKernels();
#if defined(__x86_64__)
    if (__builtin_cpu_supports ("avx2"))
    {
        EXPECT_STREQ (widest.name, "avx2");
    }
#endif

    // A kernel longer than the delay line and a short one crossing a
    // partition edge, with irregular runs through the head.
    const auto ha = test::noise (30000, 1.0f, 31), hb = test::noise (200, 1.0f, 32);
    const auto ka = makeKernel (ha), kb = makeKernel (hb);
    const auto x = test::noise (40000, 1.0f, 33);

    auto run = [&] (const ConvolutionKernels& k) {
        CabinetConvolver conv;
        conv.useKernels (k);
        conv.prepare (48000.0);
        conv.setSource (0, ka.get(), 0.6f);
        conv.setSource (1, kb.get(), -0.3f);
        conv.recomputeMixedHead();
        std::vector<float> y (x.size());
        const int sizes[] = { 128, 5, 77, 300 };
        for (size_t done = 0, i = 0; done < x.size(); ++i)
        {
            const int n = (int) std::min ((size_t) sizes[i % 4], x.size() - done);
            conv.process (x.data() + done, y.data() + done, n);
            done += (size_t) n;
        }
        return y;
    };

    const auto a = run (baseline), b = run (widest);
    // Two silent outputs would also compare equal, so the last 10000 samples, beyond the reach of
    // a first-sample start-up, must carry energy first.
    ASSERT_GT (test::energy (a, 30000, a.size()), 1.0);
    EXPECT_EQ (a, b) << baseline.name << " against " << widest.name;
}
