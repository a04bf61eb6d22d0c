#pragma once
// The tuner's difference function, d(tau) = sum over k < W of
// (x[k] - x[k + tau])^2 for tau = 1..tauMax, over a window pair x[0..2W-1].
// Summed directly it costs W x tauMax multiply-adds (1.7 million at 24 kHz),
// every third editor tick. Expanded, d(tau) = E(0) + E(tau) - 2 r(tau): the
// energies E of the two windows come from one running sum of squares and the
// correlation r from one FFT each way, in double precision, so the result
// is the direct sum's within float rounding.
#include "cabinet/ComplexFft.h"

#include <vector>

namespace vrig
{

class FftDifference
{
public:
    // Sizes the transform for a window of W samples and lags up to tauMax
    // (tauMax < W); allocates.
    void setUp (int window, int tauMax);

    // d[1..tauMax] from x[0..W + tauMax - 1]; d[0] is 0. No allocation.
    void compute (const float* x, float* d) noexcept;

private:
    int window = 0, maxLag = 0;
    ComplexFft<double> fft;
    std::vector<double> re, im, squares;
};

} // namespace vrig
