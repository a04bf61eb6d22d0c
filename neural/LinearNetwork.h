#pragma once
// Linear: one causal FIR filter with an optional bias. Weight m scales the
// input m samples back.
#include "neural/NeuralNetwork.h"

namespace vrig
{

class LinearNetwork final : public NeuralNetwork
{
public:
    LinearNetwork (const NeuralBlueprint&, const NeuralKernels&);

    void reset() noexcept override;

private:
    void allocate (int maxBlock) override;
    void processBlock (const float* in, float* out, int n) noexcept override;

    std::vector<float> weights;
    float bias = 0.0f;
    int history = 0, stride = 0, position = 0;
    std::vector<float> input;
    std::vector<const float*> sources;
};

} // namespace vrig
