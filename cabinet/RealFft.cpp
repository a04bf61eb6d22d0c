#include "cabinet/RealFft.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

RealFft::RealFft (int realSize)
    : half (ComplexFft<float>::sizeFor (std::max (realSize, 4)) / 2),
      fft (half),
      twiddleRe ((size_t) half + 1),
      twiddleIm ((size_t) half + 1)
{
    constexpr double pi = 3.14159265358979323846;
    for (int k = 0; k <= half; ++k)
    {
        twiddleRe[(size_t) k] = (float) std::cos (pi * k / half);
        twiddleIm[(size_t) k] = (float) -std::sin (pi * k / half);
    }
}

void RealFft::forward (const float* x, float* re, float* im, float* work) const noexcept
{
    const int n = half;
    float* zRe = work;
    float* zIm = work + n;
    for (int m = 0; m < n; ++m)
    {
        zRe[m] = x[2 * m];
        zIm[m] = x[2 * m + 1];
    }
    fft.performSplit (zRe, zIm, false);

    // X[k] = E[k] + w^k O[k], with E and O the spectra of the even and odd
    // samples: E = (Z[k] + conj Z[n-k]) / 2, O = (Z[k] - conj Z[n-k]) / 2i.
    for (int k = 0; k <= n; ++k)
    {
        const int a = k == n ? 0 : k, b = k == 0 ? 0 : n - k;
        const float eRe = 0.5f * (zRe[a] + zRe[b]), eIm = 0.5f * (zIm[a] - zIm[b]);
        const float oRe = 0.5f * (zIm[a] + zIm[b]), oIm = 0.5f * (zRe[b] - zRe[a]);
        const float wr = twiddleRe[(size_t) k], wi = twiddleIm[(size_t) k];
        re[k] = eRe + (wr * oRe - wi * oIm);
        im[k] = eIm + (wr * oIm + wi * oRe);
    }
}

void RealFft::inverse (const float* re, const float* im, float* x, float* work) const noexcept
{
    const int n = half;
    float* zRe = work;
    float* zIm = work + n;

    // Twice E and O from X[k] and X[k + n] = conj X[n - k]; Z = E + i O.
    for (int k = 0; k < n; ++k)
    {
        const int b = n - k;
        const float eRe = re[k] + re[b], eIm = im[k] - im[b];
        const float dRe = re[k] - re[b], dIm = im[k] + im[b];
        const float wr = twiddleRe[(size_t) k], wi = -twiddleIm[(size_t) k];
        const float oRe = wr * dRe - wi * dIm, oIm = wr * dIm + wi * dRe;
        zRe[k] = eRe - oIm;
        zIm[k] = eIm + oRe;
    }
    fft.performSplit (zRe, zIm, true);
    for (int m = 0; m < n; ++m)
    {
        x[2 * m] = zRe[m];
        x[2 * m + 1] = zIm[m];
    }
}

} // namespace vrig
