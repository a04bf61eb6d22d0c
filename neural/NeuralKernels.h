#pragma once
// The networks' inner loops, built for the baseline x86-64 instruction set
// and, with GCC or Clang, for AVX2 with fused multiply-add, chosen once at
// run time by what the processor offers. The two variants differ only in
// rounding (a fused multiply-add rounds once), well inside the capture's
// own tolerance.
#include "neural/NeuralActivation.h"

namespace vrig
{

// out[r][t] = init[r][t] + bias[r] + sum over j of weights[j][r] * sources[j][t]
// for r < rows and t < frames. Weights are stored input by input (all rows
// of input 0 first); init and bias may be null, init may be out itself.
// Each source is a row of frames contiguous floats.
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

// Rows of frames contiguous floats, row r at data + r * stride.
struct RowSpan
{
    float* data = nullptr;
    int rows = 0, frames = 0, stride = 0;
    float* row (int r) const noexcept { return data + (long) r * stride; }
};

struct NeuralKernels
{
    const char* name;
    void (*multiply) (const MatrixJob&) noexcept;
    // x = activation (x); a PReLU's row r takes its slope r.
    void (*activate) (RowSpan x, const NeuralActivation&) noexcept;
    // x = activation (x) and then sum += x, in one pass.
    void (*activateAndAdd) (RowSpan x, const NeuralActivation&, RowSpan sum) noexcept;
    // x = x * scale (+ shift), scale and shift rows of their own.
    void (*modulate) (RowSpan x, RowSpan scale, const RowSpan* shift) noexcept;
    // top = top * gate, or top = gate * top + (1 - gate) * before.
    void (*combine) (RowSpan top, RowSpan gate, const RowSpan* before) noexcept;
    // sum += x
    void (*add) (RowSpan sum, RowSpan x) noexcept;
    // out[r] = bias[r] + sum over j of weights[j][r] * x[j]: one frame, its
    // rows in the vectors (an LSTM's gates). Weights input by input as above.
    void (*multiplyFrame) (const float* weights, int rows, int inputs, const float* x, const float* bias,
                           float* out) noexcept;
    // An LSTM cell from its gates' pre-activations (input, forget, cell and
    // output, `size` each): cell = f * cell + i * g, hidden = o * tanh (cell).
    void (*lstmUpdate) (const float* gates, float* cell, float* hidden, int size) noexcept;
};

const NeuralKernels& baselineNeuralKernels() noexcept;
// The widest variant this processor runs (the baseline when none is).
const NeuralKernels& widestNeuralKernels() noexcept;

} // namespace vrig
