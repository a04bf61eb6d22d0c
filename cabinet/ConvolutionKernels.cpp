/*
 * Computes the convolver's two sums: a direct one over recent samples, and a complex
 * multiply-accumulate of ringed input spectra with kernel spectra. Each loop is written once as a
 * shared body that thin baseline and AVX2 wrappers call, so a change to the arithmetic reaches
 * both variants. The wrappers sit in constant tables of function pointers, and a caller picks one
 * table and calls through it.
 */
#include "cabinet/ConvolutionKernels.h"

#include "engine/KernelVariants.h"

namespace vrig
{
namespace
{
VRIG_KERNEL_BODY void headLoops (float* __restrict y, const float* x, const float* h, int taps, int count) noexcept
{
    // For each tap a scaled, contiguous run of the history.
    for (int j = 0; j < taps; ++j)
    {
        const float hj = h[j];
        // Output i reads x[i - j], so 128 taps reach back to x[-127]. y must not overlap x or h,
        // as __restrict promises.
        const float* __restrict run = x - j;
        for (int i = 0; i < count; ++i)
            y[i] += hj * run[i];
    }
}

VRIG_KERNEL_BODY void rowMultiplyAdd (float* __restrict accRe, float* __restrict accIm, const float* __restrict xRe,
                                      const float* __restrict xIm, const float* __restrict hRe,
                                      const float* __restrict hIm, int bins) noexcept
{
    for (int b = 0; b < bins; ++b)
    {
        // Adds to what is there, so a caller that wants only this sum clears both accumulators
        // first.
        accRe[b] += xRe[b] * hRe[b] - xIm[b] * hIm[b];
        accIm[b] += xRe[b] * hIm[b] + xIm[b] * hRe[b];
    }
}

VRIG_KERNEL_BODY void rowsLoop (float* accRe, float* accIm, const float* ringRe, const float* ringIm, int firstRow,
                                int ringRows, const float* hRe, const float* hIm, int rows, int bins,
                                int stride) noexcept
{
    int row = firstRow;
    for (int r = 0; r < rows; ++r)
    {
        const long x = (long) row * stride, k = (long) r * stride;
        rowMultiplyAdd (accRe, accIm, ringRe + x, ringIm + x, hRe + k, hIm + k, bins);
        // With firstRow 1 and a ring of 4, kernel rows 0, 1, 2, 3 meet ring rows 1, 0, 3, 2.
        row = row == 0 ? ringRows - 1 : row - 1;
    }
}

void headBaseline (float* y, const float* x, const float* h, int taps, int count) noexcept
{
    headLoops (y, x, h, taps, count);
}

void rowsBaseline (float* accRe, float* accIm, const float* ringRe, const float* ringIm, int firstRow, int ringRows,
                   const float* hRe, const float* hIm, int rows, int bins, int stride) noexcept
{
    rowsLoop (accRe, accIm, ringRe, ringIm, firstRow, ringRows, hRe, hIm, rows, bins, stride);
}

const ConvolutionKernels baseline { "baseline", headBaseline, rowsBaseline };

#ifdef VRIG_HAS_AVX2_VARIANT

// The attribute covers this function's own code, so the shared loop gains the wider vectors only
// where it is inlined here.
__attribute__ ((target ("avx2"))) void headAvx2 (float* y, const float* x, const float* h, int taps, int count) noexcept
{
    headLoops (y, x, h, taps, count);
}

__attribute__ ((target ("avx2"))) void rowsAvx2 (float* accRe, float* accIm, const float* ringRe, const float* ringIm,
                                                 int firstRow, int ringRows, const float* hRe, const float* hIm,
                                                 int rows, int bins, int stride) noexcept
{
    rowsLoop (accRe, accIm, ringRe, ringIm, firstRow, ringRows, hRe, hIm, rows, bins, stride);
}

const ConvolutionKernels avx2 { "avx2", headAvx2, rowsAvx2 };
#endif
} // namespace

const ConvolutionKernels& baselineConvolutionKernels() noexcept { return baseline; }

const ConvolutionKernels& widestConvolutionKernels() noexcept
{
#ifdef VRIG_HAS_AVX2_VARIANT
    // A static local, so the processor is queried on the first call only.
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2");
    if (hasAvx2)
        return avx2;
#endif
    return baseline;
}

} // namespace vrig
