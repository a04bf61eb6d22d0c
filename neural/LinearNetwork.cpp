/*
 * Computes the filter as a one-row matrix multiply in which each source is the same input buffer
 * seen one sample further back.
 */
#include "neural/LinearNetwork.h"

#include <algorithm>
#include <cstring>

namespace vrig
{

// Needs linearReceptiveField weights in the blueprint, and one more after them when linearBias is
// set.
LinearNetwork::LinearNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint)),
      weights (blueprint.weights.begin(), blueprint.weights.begin() + blueprint.linearReceptiveField),
      bias (blueprint.linearBias ? blueprint.weights[(size_t) blueprint.linearReceptiveField] : 0.0f),
      history (blueprint.linearReceptiveField - 1)
{}

void LinearNetwork::allocate (int maxBlock)
{
    stride = history + std::max (4 * maxBlock, 1024);
    input.assign ((size_t) stride, 0.0f);
    sources.assign (weights.size(), nullptr);
}

void LinearNetwork::reset() noexcept
{
    std::fill (input.begin(), input.end(), 0.0f);
    position = history;
}

void LinearNetwork::processBlock (const float* in, float* out, int n) noexcept
{
    if (position + n > stride)
    {
        // Keeps the last history samples, which the coming frames still read; the ranges may
        // overlap, hence memmove.
        std::memmove (input.data(), input.data() + position - history, sizeof (float) * (size_t) history);
        position = history;
    }
    std::copy (in, in + n, input.data() + position);
    // Source m starts m samples early, so weight 3 at frame 10 scales frame 7. m reaches at most
    // history, and after reset position is never below that.
    for (size_t m = 0; m < weights.size(); ++m)
        sources[m] = input.data() + position - (long) m;
    MatrixJob job;
    job.weights = weights.data();
    job.rows = 1;
    job.inputs = (int) weights.size();
    job.frames = n;
    job.sources = sources.data();
    job.bias = &bias;
    job.out = out;
    job.outStride = n;
    kernels.multiply (job);
    position += n;
}

} // namespace vrig
