#pragma once
// Linear: one causal FIR filter with an optional bias. Weight m scales the
// input m samples back. Outputs after the first are silent, as the format
// defines a Linear of one input.
#include "neural/HistoryRows.h"
#include "neural/NeuralNetwork.h"

namespace vrig
{

class LinearNetwork final : public NeuralNetwork
{
public:
    LinearNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void clearState() noexcept override { input.clear(); }
    size_t stateSize() const noexcept override { return input.stateSize(); }
    void saveState (float*& to) const noexcept override { input.save (to); }
    void loadState (const float*& from) noexcept override { input.load (from); }

private:
    void allocate (int maxBlock) override;
    void processBlock (const float* in, float* out, int outStride, int n) noexcept override;

    std::vector<float> weights;
    float bias = 0.0f;
    HistoryRows input;
    std::vector<const float*> sources;
};

} // namespace vrig
