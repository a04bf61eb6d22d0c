/*
 * Filters the input with one matrix product per block, treating each delayed copy of the signal as
 * a separate input row. The copies are only pointers into one history row, set afresh for each
 * block because its position moves.
 */
#include "neural/LinearNetwork.h"

#include <algorithm>

namespace vrig
{

// The weight list must hold at least the receptive field's length, plus one value when there is a
// bias.
LinearNetwork::LinearNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint), outputCount (blueprint)),
      weights (blueprint.weights.begin(), blueprint.weights.begin() + blueprint.linearReceptiveField),
      bias (blueprint.linearBias ? blueprint.weights[(size_t) blueprint.linearReceptiveField] : 0.0f)
{
    // The current frame supplies one tap, so 4 weights need 3 past frames.
    input.configure (1, blueprint.linearReceptiveField - 1);
}

void LinearNetwork::allocate (int maxBlock)
{
    input.allocate (maxBlock);
    sources.assign (weights.size(), nullptr);
}

void LinearNetwork::processBlock (const float* in, float* out, int outStride, int n) noexcept
{
    input.makeRoom (n);
    float* now = input.current();
    std::copy (in, in + n, now);
    for (size_t m = 0; m < weights.size(); ++m)
        sources[m] = now - (long) m;
    MatrixJob job;
    job.weights = weights.data();
    job.rows = 1;
    job.inputs = (int) weights.size();
    job.frames = n;
    job.sources = sources.data();
    job.bias = &bias;
    job.out = out;
    job.outStride = outStride;
    kernels.multiply (job);
    for (int c = 1; c < getOutputs(); ++c)
        std::fill (out + (long) c * outStride, out + (long) c * outStride + n, 0.0f);
    input.advance (n);
}

} // namespace vrig
