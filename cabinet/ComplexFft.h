#pragma once
// Radix-2 complex FFT, in place, unscaled in both directions (callers
// divide by the size where they need to). Double precision for impulse
// synthesis and analysis, single precision for the convolution.
#include <complex>
#include <memory>
#include <vector>

namespace vrig
{

template <typename T>
class ComplexFft
{
public:
    // Size becomes the smallest power of two >= minSize (1 below 2).
    explicit ComplexFft (int minSize = 1) { setup (minSize); }

    void setup (int n);
    int size() const noexcept { return n; }

    void perform (std::complex<T>* data, bool inverse) const noexcept;

    // The same transform on split real and imaginary arrays, with the same
    // arithmetic in the same order (identical results); the butterflies of
    // each span run over contiguous twiddles, so wide spans vectorise.
    void performSplit (T* re, T* im, bool inverse) const noexcept;

    static int sizeFor (int n) noexcept;

private:
    int n = 1, log2n = 0;
    std::vector<std::complex<T>> twiddles;
    std::vector<int> bitReversed;
    // Twiddles of span L at offset L/2 - 1: w[k * N/L] for k < L/2.
    std::vector<T> spanTwiddleRe, spanTwiddleIm;
};

// One immutable transform per size, shared by every caller in the process:
// setting up a large transform costs as much as running it several times.
// Builder threads only (it locks); the cache holds one entry per size
// up to 2^18.
template <typename T>
std::shared_ptr<const ComplexFft<T>> sharedFft (int minSize);

extern template class ComplexFft<float>;
extern template class ComplexFft<double>;

} // namespace vrig
