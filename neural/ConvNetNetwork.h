#pragma once
// ConvNet: blocks of two-tap dilated causal convolutions, each followed by
// an optional batch norm (folded into the convolution here) and the
// activation, then a linear head over the last block's channels.
#include "neural/NeuralNetwork.h"

namespace vrig
{

class ConvNetNetwork final : public NeuralNetwork
{
public:
    ConvNetNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void reset() noexcept override;

private:
    struct Block
    {
        int dilation = 1, inputs = 1;
        std::vector<float> weights; // tap by tap, channel by channel; all outputs of each
        std::vector<float> bias;
        std::vector<float> input; // history of the block's input, channel rows of `stride` frames
    };

    void allocate (int maxBlock) override;
    void processBlock (const float* in, float* out, int n) noexcept override;
    void rewind() noexcept;

    int channels = 1;
    NeuralActivation activation = NeuralActivation::tanh;
    std::vector<Block> blocks;
    std::vector<float> headWeights;
    float headBias = 0.0f;
    int history = 0, stride = 0, position = 0;
    std::vector<float> output;
    std::vector<const float*> sources;
};

} // namespace vrig
