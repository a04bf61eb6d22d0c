#pragma once
// LSTM: stacked long short-term memory cells run sample by sample, and a
// linear head on the last cell's hidden state. Gates in the order input,
// forget, cell, output, as the capture file stores them.
#include "neural/NeuralNetwork.h"

namespace vrig
{

class LstmNetwork final : public NeuralNetwork
{
public:
    LstmNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void clearState() noexcept override;
    size_t stateSize() const noexcept override;
    void saveState (float*& to) const noexcept override;
    void loadState (const float*& from) noexcept override;

private:
    struct Cell
    {
        int inputs = 1;
        std::vector<float> weights; // input by input (the cell's inputs, then its hidden state), 4H rows each
        std::vector<float> bias;
        std::vector<float> initialHidden, initialCell;
        std::vector<float> hidden, cell;
    };

    void allocate (int) override {}
    void processBlock (const float* in, float* out, int outStride, int n) noexcept override;
    void step (Cell&, const float* input) noexcept;

    int hiddenSize = 1;
    std::vector<Cell> cells;
    std::vector<float> headWeights, headBias; // output by output
    std::vector<float> gates, inputAndHidden;
};

} // namespace vrig
