#pragma once
// WaveNet: stacks ("layer arrays") of dilated causal convolutions with a
// residual path through each layer and a skip path summed into a head.
// Every layer sees the input signal as its condition; each array's head
// sum, rechannelled, starts the next array's head sum; the last one, times
// the head scale, is the output.
//
// Signals are kept channel by channel, frames contiguous, so one block of
// frames passes through each layer as a few matrix products.
#include "neural/NeuralNetwork.h"

namespace vrig
{

class WaveNetNetwork final : public NeuralNetwork
{
public:
    WaveNetNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void reset() noexcept override;

private:
    struct Layer
    {
        int dilation = 1;
        std::vector<float> convWeights; // kernel taps times channels, then the condition; input by input
        std::vector<float> convBias;
        std::vector<float> mixWeights; // the 1x1 after the activation
        std::vector<float> mixBias;
        std::vector<float> input; // history of the layer's input, channel rows of `stride` frames
    };

    struct LayerArray
    {
        int channels = 1, kernelSize = 1, zRows = 1, headSize = 1, inputSize = 1;
        bool gated = false;
        NeuralActivation activation = NeuralActivation::tanh;
        std::vector<float> rechannel;
        std::vector<float> headWeights, headBias;
        std::vector<Layer> layers;
        int history = 0, stride = 0, position = 0;
        std::vector<float> z, headSum, output;
    };

    void allocate (int maxBlock) override;
    void processBlock (const float* in, float* out, int n) noexcept override;
    void runArray (size_t index, const float* input, const float* condition, float* headOut, int n) noexcept;
    void runLayer (LayerArray&, Layer& layer, float* next, int nextStride, const float* condition, int n) noexcept;
    static void rewind (LayerArray&) noexcept;

    std::vector<LayerArray> arrays;
    float headScale = 1.0f;
    std::vector<const float*> sources;
    std::vector<float> finalHead;
};

} // namespace vrig
