/*
 * Turns the blueprint's flat weights into a chain of matrix multiplies and runs it over mono
 * audio. Each network block writes into the next one's input buffer, where older frames stay for
 * the delayed tap, so a single position serves every buffer. allocate sizes the buffers and reset
 * places position, and both must come before processBlock; rewind runs only when new frames would
 * no longer fit.
 */
#include "neural/ConvNetNetwork.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrig
{

ConvNetNetwork::ConvNetNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint)),
      channels (blueprint.convChannels),
      activation (blueprint.convActivation)
{
    size_t next = 0;
    // The order of the take calls is the storage order. Past the end of the list it yields zeros
    // instead of reading out of bounds.
    auto take = [&] { return next < blueprint.weights.size() ? blueprint.weights[next++] : 0.0f; };
    constexpr int taps = 2;
    const int c = channels;
    for (size_t b = 0; b < blueprint.convDilations.size(); ++b)
    {
        Block block;
        block.dilation = blueprint.convDilations[b];
        block.inputs = b == 0 ? 1 : c;
        block.weights.assign ((size_t) taps * block.inputs * c, 0.0f);
        // Weights arrive by output, input, then tap, but the kernel wants all outputs of one
        // source together. With 4 channels and 4 inputs, output 1, input 2, tap 1 goes to (4 + 2)
        // * 4 + 1 = 25.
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
                // With scale 2, var + eps 4, mean 3 and shift 1, s is 1 and the bias is 1 - 3 =
                // -2.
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
        history = std::max (history, block.dilation);
        blocks.push_back (std::move (block));
    }
    headWeights.resize ((size_t) c);
    for (auto& w : headWeights)
        w = take();
    headBias = take();
}

void ConvNetNetwork::allocate (int maxBlock)
{
    // Leaves room for at least four full blocks past the history, so rewind need not copy on each
    // call. This relies on n staying within maxBlock.
    stride = history + std::max (4 * maxBlock, 1024);
    for (auto& b : blocks)
        b.input.assign ((size_t) b.inputs * stride, 0.0f);
    output.assign ((size_t) channels * maxBlock, 0.0f);
    sources.assign ((size_t) std::max (2 * channels, channels), nullptr);
}

void ConvNetNetwork::reset() noexcept
{
    for (auto& b : blocks)
        std::fill (b.input.begin(), b.input.end(), 0.0f);
    position = history;
}

void ConvNetNetwork::rewind() noexcept
{
    for (auto& b : blocks)
        for (int c = 0; c < b.inputs; ++c)
        {
            float* row = b.input.data() + (size_t) c * stride;
            std::memmove (row, row + position - history, sizeof (float) * (size_t) history);
        }
    position = history;
}

void ConvNetNetwork::processBlock (const float* in, float* out, int n) noexcept
{
    if (position + n > stride)
        rewind();
    std::copy (in, in + n, blocks.front().input.data() + position);

    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& block = blocks[b];
        const float* base = block.input.data() + position;
        // Tap 0 looks back by the dilation and tap 1 reads the current frame: at dilation 4, frame
        // 10 uses frames 6 and 10. history is the largest dilation, so after reset no pointer
        // falls before its row.
        for (int t = 0; t < 2; ++t)
            for (int i = 0; i < block.inputs; ++i)
                sources[(size_t) (t * block.inputs + i)] = base + (size_t) i * stride - (t == 0 ? block.dilation : 0);
        const bool last = b + 1 == blocks.size();
        MatrixJob job;
        job.weights = block.weights.data();
        job.rows = channels;
        job.inputs = 2 * block.inputs;
        job.frames = n;
        job.sources = sources.data();
        job.bias = block.bias.data();
        // Nothing reads the last block's past output, so its rows are packed n apart instead of
        // keeping history.
        job.out = last ? output.data() : blocks[b + 1].input.data() + position;
        job.outStride = last ? n : stride;
        kernels.multiply (job);
        for (int c = 0; c < channels; ++c)
            kernels.activate (job.out + (size_t) c * job.outStride, n, activation);
    }

    for (int c = 0; c < channels; ++c)
        sources[(size_t) c] = output.data() + (size_t) c * n;
    MatrixJob head;
    head.weights = headWeights.data();
    head.rows = 1;
    head.inputs = channels;
    head.frames = n;
    head.sources = sources.data();
    head.bias = &headBias;
    head.out = out;
    head.outStride = n;
    kernels.multiply (head);

    position += n;
}

} // namespace vrig
