#pragma once
// The convolver's inner loops, built twice: for the baseline x86-64
// instruction set and for AVX2, chosen once at run time by what the
// processor offers. Both variants do the same arithmetic in the same order
// (AVX2 alone brings no fused multiply-add), so their results are
// identical; only the vector width differs.

namespace vrig
{

struct ConvolutionKernels
{
    const char* name;

    // y[i] += sum over j < taps of h[j] * x[i - j], for i < count, taps in
    // order; x[-j] must be readable for j < taps.
    void (*head) (float* y, const float* x, const float* h, int taps, int count) noexcept;

    // acc += x_r * h_r over rows r < rows, complex, bins wide. The x rows
    // walk backwards through a ring of ringRows rows starting at firstRow;
    // the h rows follow each other. Rows are stride floats apart.
    void (*multiplyAddRows) (float* accRe, float* accIm, const float* ringRe, const float* ringIm, int firstRow,
                             int ringRows, const float* hRe, const float* hIm, int rows, int bins, int stride) noexcept;
};

const ConvolutionKernels& baselineConvolutionKernels() noexcept;
// The widest variant this processor runs (the baseline when none is).
const ConvolutionKernels& widestConvolutionKernels() noexcept;

} // namespace vrig
