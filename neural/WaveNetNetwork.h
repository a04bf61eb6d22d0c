#pragma once
// WaveNet: stacks ("layer arrays") of dilated causal convolutions with a
// residual path through each layer and a skip path summed into each
// array's head. Every layer sees a condition: the input signal, or the
// outputs of a condition model run on it. Each array's head, a causal
// convolution of the summed skips, starts the next array's sum; the last
// one, times the head scale, is the output, or feeds a head network.
//
// One layer, as the format defines it (every step after the convolution
// but the activation optional):
//   x -> [FiLM] -> dilated convolution -> [FiLM] -+-> [FiLM] -> activation
//   condition -> [FiLM] -> mix-in ------> [FiLM] -+    (gated or blended
//        by a secondary activation of a second half) -> [FiLM] -> a
//   a -> [layer 1x1 -> [FiLM]] + x  -> next layer's x (x alone without it)
//   a -> [head 1x1 -> [FiLM]]       -> added to the array's head sum
// The layer 1x1's modulation applies to blended layers only, as the
// format's reference player does.
//
// Signals are kept channel by channel, frames contiguous, so one block of
// frames passes through each layer as a few matrix products; grouped
// convolutions run as dense ones with zeros outside their groups.
#include "neural/HistoryRows.h"
#include "neural/NeuralNetwork.h"

namespace vrig
{

class WaveNetNetwork final : public NeuralNetwork
{
public:
    WaveNetNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void clearState() noexcept override;
    size_t stateSize() const noexcept override;
    void saveState (float*& to) const noexcept override;
    void loadState (const float*& from) noexcept override;

private:
    // A convolution as one matrix product: inputs tap by tap (oldest
    // first), channel by channel; the weights input by input, all rows of each.
    struct Dense
    {
        int inputs = 0, rows = 0;
        std::vector<float> weights, bias;
    };

    struct Film
    {
        bool active = false, shift = false;
        Dense conv; // condition -> scale rows (then shift rows)
    };

    struct Layer
    {
        int kernelSize = 1, dilation = 1, zRows = 1;
        NeuralActivation activation, secondary;
        GatingMode gating = GatingMode::none;
        bool mixinFolded = true; // the mix-in's inputs appended to the convolution's
        Dense conv, mixin, layer1x1, head1x1;
        Film convPre, convPost, mixinPre, mixinPost, activationPre, activationPost, layer1x1Post, head1x1Post;
        HistoryRows input; // the dilated convolution's input
    };

    struct LayerArray
    {
        int channels = 1, bottleneck = 1, headInputs = 1, headSize = 1, inputSize = 1;
        int headKernelSize = 1, headDilation = 1;
        bool hasLayer1x1 = true, hasHead1x1 = false, inputModulated = false;
        Dense rechannel, head;
        std::vector<Layer> layers;
        HistoryRows headSum;
        std::vector<float> x;      // a layer's input, when it is modulated before the convolution
        std::vector<float> output; // the last layer's
    };

    struct HeadConvolution
    {
        int kernelSize = 1;
        Dense conv;
        HistoryRows input; // activated
    };

    void allocate (int maxBlock) override;
    void processBlock (const float* in, float* out, int outStride, int n) noexcept override;
    void runArray (LayerArray&, RowSpan input, RowSpan condition, RowSpan headOut, int n) noexcept;
    void runLayer (const LayerArray&, Layer&, RowSpan x, RowSpan next, RowSpan condition, RowSpan head, int n) noexcept;
    void runHead (float* out, int outStride, int n) noexcept;
    // x = x * scale (+ shift), from the condition.
    void modulate (const Film&, RowSpan x, RowSpan condition, int n) noexcept;
    void multiply (const Dense&, const float* const* sources, RowSpan out, const float* init, int initStride,
                   int n) noexcept;
    RowSpan inputOf (LayerArray&, Layer&, int n) noexcept;
    template <typename Visit>
    void forEachHistory (Visit&&);
    template <typename Visit>
    void forEachHistory (Visit&&) const;

    std::vector<LayerArray> arrays;
    std::vector<HeadConvolution> postHead;
    NeuralActivation postHeadActivation;
    float headScale = 1.0f;
    std::unique_ptr<NeuralNetwork> conditionModel;
    int conditionRows = 1;

    // Block buffers, rows of maxBlock floats.
    std::vector<float> condition, conditionModulated, z, mixed, branch, before, filmTerms;
    std::vector<const float*> sources;
};

} // namespace vrig
