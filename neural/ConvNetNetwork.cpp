/*
 * Runs a stack of two-tap dilated convolutions over one input signal and mixes the last block's
 * channels into the outputs. The constructor turns the flat weight list into per-block matrices,
 * allocate sizes the buffers, and processBlock then writes each block's result straight into the
 * next block's input rows. The pointer list in sources is refilled for each matrix product, so its
 * contents mean nothing between them. Saving and loading walk the blocks in the same order, so a
 * saved state fits only a network of the same shape.
 */
#include "neural/ConvNetNetwork.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

ConvNetNetwork::ConvNetNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint), outputCount (blueprint)),
      channels (blueprint.convChannels),
      activation (blueprint.convActivation)
{
    size_t next = 0;
    // Weights are consumed strictly in stored order, so moving one read shifts all later ones. A
    // list that runs out yields zeros.
    auto take = [&] { return next < blueprint.weights.size() ? blueprint.weights[next++] : 0.0f; };
    constexpr int taps = 2;
    const int c = channels;
    for (size_t b = 0; b < blueprint.convDilations.size(); ++b)
    {
        Block block;
        block.dilation = blueprint.convDilations[b];
        block.inputs = b == 0 ? 1 : c;
        block.weights.assign ((size_t) taps * block.inputs * c, 0.0f);
        // The list runs by output, then input, then tap, while the matrix keeps all outputs of one
        // tap and input together. With 4 channels and 4 inputs, tap 1, input 2, output 3 lands at
        // (1 * 4 + 2) * 4 + 3 = 27.
        for (int o = 0; o < c; ++o)
            for (int i = 0; i < block.inputs; ++i)
                for (int t = 0; t < taps; ++t)
                    block.weights[(size_t) (t * block.inputs + i) * c + o] = take();
        block.bias.assign ((size_t) c, 0.0f);
        if (blueprint.convBatchNorm)
        {
            // y = (x - mean) / sqrt (var + eps) * weight + bias, folded into
            // the convolution's weights and a bias.
            std::vector<float> mean ((size_t) c), var ((size_t) c), scale ((size_t) c), shift ((size_t) c);
            for (auto* v : { &mean, &var, &scale, &shift })
                for (auto& x : *v)
                    x = take();
            const float eps = take();
            for (int o = 0; o < c; ++o)
            {
                // With scale 2, var + eps 4, mean 3 and shift 0.5, s is 1 and the bias becomes 0.5
                // - 1 * 3 = -2.5.
                const float s = scale[(size_t) o] / std::sqrt (eps + var[(size_t) o]);
                for (int j = 0; j < taps * block.inputs; ++j)
                    block.weights[(size_t) j * c + o] *= s;
                block.bias[(size_t) o] = shift[(size_t) o] - s * mean[(size_t) o];
            }
        }
        else
        {
            for (auto& x : block.bias)
                x = take();
        }
        block.input.configure (block.inputs, block.dilation);
        blocks.push_back (std::move (block));
    }
    // The head, stored output by output, then its bias.
    const int outputs = getOutputs();
    headWeights.assign ((size_t) c * outputs, 0.0f);
    for (int o = 0; o < outputs; ++o)
        for (int i = 0; i < c; ++i)
            headWeights[(size_t) i * outputs + o] = take();
    headBias.resize ((size_t) outputs);
    for (auto& b : headBias)
        b = take();
}

void ConvNetNetwork::allocate (int maxBlock)
{
    for (auto& b : blocks)
        b.input.allocate (maxBlock);
    output.assign ((size_t) channels * maxBlock, 0.0f);
    sources.assign ((size_t) 2 * channels, nullptr);
}

void ConvNetNetwork::clearState() noexcept
{
    for (auto& b : blocks)
        b.input.clear();
}

size_t ConvNetNetwork::stateSize() const noexcept
{
    size_t size = 0;
    for (const auto& b : blocks)
        size += b.input.stateSize();
    return size;
}

void ConvNetNetwork::saveState (float*& to) const noexcept
{
    for (const auto& b : blocks)
        b.input.save (to);
}

void ConvNetNetwork::loadState (const float*& from) noexcept
{
    for (auto& b : blocks)
        b.input.load (from);
}

void ConvNetNetwork::processBlock (const float* in, float* out, int outStride, int n) noexcept
{
    // Room is made in all blocks first: a block writes into the next one's rows, and making room
    // there afterwards could reset the position and lose those frames.
    for (auto& b : blocks)
        b.input.makeRoom (n);
    std::copy (in, in + n, blocks.front().input.current());

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& block = blocks[b];
        const float* base = block.input.current();
        const int stride = block.input.getStride();
        // Tap 0 reads `dilation` frames back and tap 1 the current frame, matching the weight
        // order set in the constructor.
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < block.inputs; ++i)
                sources[(size_t) (t * block.inputs + i)] = base + (long) i * stride - (t == 0 ? block.dilation : 0);
        const bool last = b + 1 == blocks.size();
        MatrixJob job;
        job.weights = block.weights.data();
        job.rows = channels;
        job.inputs = 2 * block.inputs;
        job.frames = n;
        job.sources = sources.data();
        job.bias = block.bias.data();
        job.out = last ? output.data() : blocks[b + 1].input.current();
        job.outStride = last ? n : blocks[b + 1].input.getStride();
        kernels.multiply (job);
        kernels.activate ({ job.out, channels, n, job.outStride }, activation);
    }

    for (int c = 0; c < channels; ++c)
        sources[(size_t) c] = output.data() + (size_t) c * n;
    MatrixJob head;
    head.weights = headWeights.data();
    head.rows = getOutputs();
    head.inputs = channels;
    head.frames = n;
    head.sources = sources.data();
    head.bias = headBias.data();
    head.out = out;
    head.outStride = outStride;
    kernels.multiply (head);

    // Positions move only now, since one block's output and the next block's reads must meet at
    // the same current().
    for (auto& b : blocks)
        b.input.advance (n);
}

} // namespace vrig
