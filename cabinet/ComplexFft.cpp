/*
 * Computes in-place complex FFTs of power-of-two size. Input is reordered by bit reversal, then
 * combined by butterflies over spans that double up to n. setup builds the tables and must come
 * first; the transforms only read them, so one instance can serve several threads on separate
 * data. perform takes interleaved values and performSplit separate real and imaginary arrays.
 * Neither scales, so forward followed by inverse returns n times the input.
 */
#include "cabinet/ComplexFft.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace vrig
{

namespace
{
// One butterfly: a and b become a + w b and a - w b.
template <typename T>
inline void butterfly (T& aRe, T& aIm, T& bRe, T& bIm, T wr, T wi) noexcept
{
    // The results overwrite the inputs, so b and a are copied before anything is written.
    const T br = bRe, bi = bIm;
    const T tr = wr * br - wi * bi;
    const T ti = wr * bi + wi * br;
    const T ar = aRe, ai = aIm;
    bRe = ar - tr;
    bIm = ai - ti;
    aRe = ar + tr;
    aIm = ai + ti;
}

// __restrict promises that the arrays do not overlap, which lets the loop be vectorised. Callers
// must pass the two disjoint halves of a block. A sign of -1 conjugates the twiddles for the
// inverse.
template <typename T>
void butterflies (T* __restrict aRe, T* __restrict aIm, T* __restrict bRe, T* __restrict bIm, const T* __restrict wRe,
                  const T* __restrict wIm, T sign, int half) noexcept
{
    for (int k = 0; k < half; ++k)
        butterfly (aRe[k], aIm[k], bRe[k], bIm[k], wRe[k], sign * wIm[k]);
}
} // namespace

template <typename T>
int ComplexFft<T>::sizeFor (int requested) noexcept
{
    // 38400 becomes 65536, and anything up to 1 gives 1. Requests must not exceed 2^30, the
    // largest power of two an int can hold.
    int size = 1;
    while (size < requested)
        size <<= 1;
    return size;
}

template <typename T>
void ComplexFft<T>::setup (int requested)
{
    n = sizeFor (requested);
    log2n = 0;
    while ((1 << log2n) < n)
        ++log2n;

    constexpr double twoPi = 6.283185307179586476925;
    twiddles.resize ((size_t) (n / 2));
    for (int k = 0; k < n / 2; ++k)
    {
        // Angles are computed in double even for float tables, each from k directly, so no error
        // builds up along the table.
        const double angle = -twoPi * k / n;
        twiddles[(size_t) k] = { (T) std::cos (angle), (T) std::sin (angle) };
    }

    // Each span's twiddles lie side by side, starting at span/2 - 1, so the vector loop reads them
    // without a stride. For n = 8, span 2 uses entry 0, span 4 entries 1 and 2, and span 8 entries
    // 3 to 6: n - 1 in all.
    spanTwiddleRe.assign ((size_t) std::max (n - 1, 1), T (0));
    spanTwiddleIm.assign ((size_t) std::max (n - 1, 1), T (0));
    for (int span = 2; span <= n; span <<= 1)
        for (int k = 0; k < span / 2; ++k)
        {
            const std::complex<T> w = twiddles[(size_t) (k * (n / span))];
            spanTwiddleRe[(size_t) (span / 2 - 1 + k)] = w.real();
            spanTwiddleIm[(size_t) (span / 2 - 1 + k)] = w.imag();
        }

    bitReversed.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        // Mirrors the log2n low bits of i: for n = 8, 3 (011) becomes 6 (110).
        int r = 0;
        for (int b = 0; b < log2n; ++b)
            r |= ((i >> b) & 1) << (log2n - 1 - b);
        bitReversed[(size_t) i] = r;
    }
}

template <typename T>
void ComplexFft<T>::perform (std::complex<T>* data, bool inverse) const noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const int r = bitReversed[(size_t) i];
        // Each pair is swapped once, from its lower index; swapping at both would undo the
        // reordering.
        if (i < r)
            std::swap (data[i], data[r]);
    }

    // Complex products are written out: std::complex's operator* takes a
    // slow path for infinities that we never need.
    const T sign = inverse ? T (-1) : T (1);
    // After each pass, every block of span values holds a finished transform of that length, so
    // the passes must run from short to long.
    for (int span = 2; span <= n; span <<= 1)
    {
        const int half = span / 2;
        const int stride = n / span;
        for (int block = 0; block < n; block += span)
        {
            std::complex<T>* a = data + block;
            std::complex<T>* b = a + half;
            for (int k = 0; k < half; ++k)
            {
                const std::complex<T> w = twiddles[(size_t) (k * stride)];
                const T wr = w.real(), wi = sign * w.imag();
                const T br = b[k].real(), bi = b[k].imag();
                const T tr = wr * br - wi * bi;
                const T ti = wr * bi + wi * br;
                const T ar = a[k].real(), ai = a[k].imag();
                b[k] = { ar - tr, ai - ti };
                a[k] = { ar + tr, ai + ti };
            }
        }
    }
}

template <typename T>
void ComplexFft<T>::performSplit (T* re, T* im, bool inverse) const noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const int r = bitReversed[(size_t) i];
        if (i < r)
        {
            std::swap (re[i], re[r]);
            std::swap (im[i], im[r]);
        }
    }

    const T sign = inverse ? T (-1) : T (1);
    // Spans 2 and 4 are too short for the vector loop to pay for its
    // set-up, so they run as straight pairs and quads.
    if (n >= 2)
    {
        const T wr = spanTwiddleRe[0], wi = sign * spanTwiddleIm[0];
        for (int block = 0; block < n; block += 2)
            butterfly (re[block], im[block], re[block + 1], im[block + 1], wr, wi);
    }
    if (n >= 4)
    {
        // In the forward direction these two twiddles are 1 and -i, up to rounding.
        const T wr0 = spanTwiddleRe[1], wi0 = sign * spanTwiddleIm[1];
        const T wr1 = spanTwiddleRe[2], wi1 = sign * spanTwiddleIm[2];
        for (int block = 0; block < n; block += 4)
        {
            butterfly (re[block], im[block], re[block + 2], im[block + 2], wr0, wi0);
            butterfly (re[block + 1], im[block + 1], re[block + 3], im[block + 3], wr1, wi1);
        }
    }
    for (int span = 8; span <= n; span <<= 1)
    {
        const int half = span / 2;
        // Same row start as in setup: entry 3 for span 8.
        const T* wRe = spanTwiddleRe.data() + (half - 1);
        const T* wIm = spanTwiddleIm.data() + (half - 1);
        for (int block = 0; block < n; block += span)
            butterflies (re + block, im + block, re + block + half, im + block + half, wRe, wIm, sign, half);
    }
}

template <typename T>
std::shared_ptr<const ComplexFft<T>> sharedFft (int minSize)
{
    // Statics of a function template exist once per T, so float and double have separate locks and
    // caches.
    static std::mutex lock;
    static std::vector<std::shared_ptr<const ComplexFft<T>>> cache;
    // Sizes beyond those of the impulse work at 192 kHz are rare: built
    // for the caller alone rather than kept for good.
    const int n = ComplexFft<T>::sizeFor (minSize);
    // At 192 kHz the impulse needs 153600 points, rounded up to 262144 = 2^18, which is still
    // cached. The cache can therefore hold at most 19 sizes per type.
    if (n > (1 << 18))
        return std::make_shared<const ComplexFft<T>> (n);
    // The lock is held while a transform is built, so threads asking for the same new size get one
    // shared instance.
    const std::lock_guard<std::mutex> scope (lock);
    for (const auto& fft : cache)
        if (fft->size() == n)
            return fft;
    cache.push_back (std::make_shared<const ComplexFft<T>> (n));
    return cache.back();
}

// The member definitions are visible only here, so these instantiations are what other sources
// link against; another T would need its own lines.
template class ComplexFft<float>;
template class ComplexFft<double>;
template std::shared_ptr<const ComplexFft<float>> sharedFft (int);
template std::shared_ptr<const ComplexFft<double>> sharedFft (int);

} // namespace vrig
