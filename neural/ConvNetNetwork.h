#pragma once
// ConvNet: blocks of two-tap dilated causal convolutions, each followed by
// an optional batch norm (folded into the convolution here) and the
// activation, then a linear head over the last block's channels.
#include "neural/HistoryRows.h"
#include "neural/NeuralNetwork.h"

namespace vrig
{

class ConvNetNetwork final : public NeuralNetwork
{
public:
    ConvNetNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void clearState() noexcept override;
    size_t stateSize() const noexcept override;
    void saveState (float*& to) const noexcept override;
    void loadState (const float*& from) noexcept override;

private:
    struct Block
    {
        int dilation = 1, inputs = 1;
        std::vector<float> weights; // tap by tap, channel by channel; all outputs of each
        std::vector<float> bias;
        HistoryRows input;
    };

    void allocate (int maxBlock) override;
    void processBlock (const float* in, float* out, int outStride, int n) noexcept override;

    int channels = 1;
    NeuralActivation activation;
    std::vector<Block> blocks;
    std::vector<float> headWeights, headBias;
    std::vector<float> output;
    std::vector<const float*> sources;
};

} // namespace vrig
