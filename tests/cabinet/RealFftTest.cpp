/*
 * Checks two fast transforms against simpler references on seeded noise. The real transform is
 * compared with a full complex transform of the same samples, within a tolerance, and its spectrum
 * then goes back through the inverse, so the second half of that test depends on the first. The
 * split complex form is held to exact equality with the interleaved one.
 */
#include "cabinet/RealFft.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace vrig;

// Both directions against the full complex transform of the same data.
TEST (RealFft, MatchesTheComplexTransformBothWays)
{
    for (const int size : { 4, 16, 256, 2048 })
    {
        const RealFft real (size);
        ASSERT_EQ (real.realSize(), size);
        const auto x = test::noise (size, 1.0f, 40u + (uint32_t) size);
        // The spectrum of a real signal is conjugate symmetric, so bins 0 to size / 2 carry it in
        // full: size 16 gives 9 bins.
        const int bins = size / 2 + 1;

        std::vector<std::complex<float>> full (x.begin(), x.end());
        ComplexFft<float> (size).perform (full.data(), false);

        std::vector<float> re ((size_t) bins), im ((size_t) bins), work ((size_t) size), back ((size_t) size);
        real.forward (x.data(), re.data(), im.data(), work.data());
        double worst = 0.0, peak = 0.0;
        for (int k = 0; k < bins; ++k)
        {
            worst = std::max (
                worst, (double) std::abs (full[(size_t) k] - std::complex<float> (re[(size_t) k], im[(size_t) k])));
            peak = std::max (peak, (double) std::abs (full[(size_t) k]));
        }
        // Bin magnitudes grow with the size, so the error is judged relative to the largest bin.
        EXPECT_LT (worst / peak, 1e-5) << size << " forward";

        real.inverse (re.data(), im.data(), back.data(), work.data());
        double backWorst = 0.0;
        // The inverse is unscaled: a round trip returns size times the input, hence the division.
        for (int i = 0; i < size; ++i)
            backWorst = std::max (backWorst, std::fabs (back[(size_t) i] / size - (double) x[(size_t) i]));
        EXPECT_LT (backWorst, 1e-5) << size << " inverse";
    }
}

// The split form promises the interleaved form's results to the bit, both
// ways, from the smallest sizes (where the first spans are written out) up.
TEST (ComplexFft, SplitFormIsIdenticalToTheInterleavedForm)
{
    for (const int size : { 2, 4, 8, 128, 4096 })
        for (const bool inverse : { false, true })
        {
            // The seeds 50 + size never equal 90 for the sizes listed, so the two parts are
            // different signals.
            const auto a = test::noise (size, 1.0f, 50u + (uint32_t) size), b = test::noise (size, 1.0f, 90u);
            std::vector<std::complex<double>> interleaved ((size_t) size);
            std::vector<double> re ((size_t) size), im ((size_t) size);
            for (size_t i = 0; i < (size_t) size; ++i)
            {
                interleaved[i] = { a[i], b[i] };
                re[i] = a[i];
                im[i] = b[i];
            }
            const ComplexFft<double> fft (size);
            fft.perform (interleaved.data(), inverse);
            fft.performSplit (re.data(), im.data(), inverse);
            for (size_t i = 0; i < (size_t) size; ++i)
                ASSERT_TRUE (re[i] == interleaved[i].real() && im[i] == interleaved[i].imag())
                    << size << (inverse ? " inverse" : " forward") << " bin " << i;
        }
}
