#pragma once
// Transforms of 2n real samples through one n-point complex FFT: the even
// samples go in as real parts, the odd ones as imaginary parts, and one
// pass of twiddles separates the two halves' spectra. Half the work of a
// full complex transform of real data. Single precision, for the
// convolution.
#include "cabinet/ComplexFft.h"

#include <vector>

namespace vrig
{

class RealFft
{
public:
    // realSize is rounded up to a power of two of at least 4.
    explicit RealFft (int realSize = 4);

    int realSize() const noexcept { return 2 * half; }

    // Bins 0..n of the spectrum of x (2n samples), unscaled. work holds 2n
    // floats.
    void forward (const float* x, float* re, float* im, float* work) const noexcept;

    // 2n real samples from bins 0..n of a Hermitian spectrum, unscaled
    // (2n times the samples). work holds 2n floats.
    void inverse (const float* re, const float* im, float* x, float* work) const noexcept;

private:
    int half = 2;
    ComplexFft<float> fft;
    std::vector<float> twiddleRe, twiddleIm; // exp(-i pi k / n), k = 0..n
};

} // namespace vrig
