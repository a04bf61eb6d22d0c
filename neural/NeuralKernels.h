#pragma once
// The networks' inner loops, built for the baseline x86-64 instruction set
// and, with GCC or Clang, for AVX2 with fused multiply-add, chosen once at
// run time by what the processor offers. The two variants differ only in
// rounding (a fused multiply-add rounds once), well inside the capture's
// own tolerance.
#include "neural/NeuralBlueprint.h"

namespace vrig
{

// out[r][t] = init[r][t] + bias[r] + sum over j of weights[j][r] * sources[j][t]
// for r < rows and t < frames. Weights are stored input by input (all rows
// of input 0 first); init and bias may be null. Each source is a row of
// frames contiguous floats.
struct MatrixJob
{
    const float* weights = nullptr;
    int rows = 0, inputs = 0, frames = 0;
    const float* const* sources = nullptr;
    const float* bias = nullptr;
    const float* init = nullptr;
    int initStride = 0;
    float* out = nullptr;
    int outStride = 0;
};

struct NeuralKernels
{
    const char* name;
    void (*multiply) (const MatrixJob&) noexcept;
    // x = activation (x) over count floats.
    void (*activate) (float* x, int count, NeuralActivation) noexcept;
    // top = top * sigmoid (bottom) over count floats.
    void (*gate) (float* top, const float* bottom, int count) noexcept;
};

const NeuralKernels& baselineNeuralKernels() noexcept;
// The widest variant this processor runs (the baseline when none is).
const NeuralKernels& widestNeuralKernels() noexcept;

} // namespace vrig
