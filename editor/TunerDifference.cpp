#include "editor/TunerDifference.h"

#include <algorithm>

namespace vrig
{

void FftDifference::setUp (int windowLength, int tauMax)
{
    window = windowLength;
    maxLag = tauMax;
    // Long enough that the circular correlation never wraps for the lags used.
    fft.setup (window + maxLag);
    const auto n = (size_t) fft.size();
    re.assign (n, 0.0);
    im.assign (n, 0.0);
    squares.assign ((size_t) (window + maxLag + 1), 0.0);
}

void FftDifference::compute (const float* x, float* d) noexcept
{
    const int n = fft.size();
    const int span = window + maxLag;

    // Both real signals in one complex transform: the first window as the
    // real part, everything the lags reach as the imaginary part.
    std::fill (re.begin(), re.end(), 0.0);
    std::fill (im.begin(), im.end(), 0.0);
    for (int k = 0; k < span; ++k)
    {
        if (k < window)
            re[(size_t) k] = x[k];
        im[(size_t) k] = x[k];
    }
    fft.performSplit (re.data(), im.data(), false);

    // With Z = A + iB: A[m] = (Z[m] + conj Z[-m]) / 2, B[m] = (Z[m] - conj Z[-m]) / 2i.
    // The correlation's spectrum conj(A[m]) B[m] is written in place: the
    // bins m and n - m are read together and written together.
    for (int m = 0; m <= n / 2; ++m)
    {
        const int mirror = (n - m) & (n - 1);
        const double zr = re[(size_t) m], zi = im[(size_t) m];
        const double wr = re[(size_t) mirror], wi = im[(size_t) mirror];
        const double ar = 0.5 * (zr + wr), ai = 0.5 * (zi - wi);
        const double br = 0.5 * (zi + wi), bi = -0.5 * (zr - wr);
        // conj(A[m]) B[m], and for the mirror bin its complex conjugate (the
        // correlation is real, so its spectrum is Hermitian).
        const double cr = ar * br + ai * bi, ci = ar * bi - ai * br;
        re[(size_t) m] = cr;
        im[(size_t) m] = ci;
        re[(size_t) mirror] = cr;
        im[(size_t) mirror] = -ci;
    }
    fft.performSplit (re.data(), im.data(), true);

    squares[0] = 0.0;
    for (int k = 0; k < span; ++k)
        squares[(size_t) k + 1] = squares[(size_t) k] + (double) x[k] * x[k];

    const double firstEnergy = squares[(size_t) window];
    const double scale = 1.0 / n;
    // The transform's rounding leaves a correlation of about 1e-16 of the
    // energies where the plain sum has an exact 0, as at a note's onset,
    // where the older window is still silent. Anything under this floor,
    // far below what single precision resolves, is that 0.
    const double noiseFloor = 1e-12 * (firstEnergy + squares[(size_t) span]);
    d[0] = 0.0f;
    for (int tau = 1; tau <= maxLag; ++tau)
    {
        const double laggedEnergy = squares[(size_t) (tau + window)] - squares[(size_t) tau];
        const double correlation = re[(size_t) tau] * scale;
        const double difference = firstEnergy + laggedEnergy - 2.0 * correlation;
        d[tau] = difference > noiseFloor ? (float) difference : 0.0f;
    }
}

} // namespace vrig
