#pragma once
// A neural capture's network, built from its blueprint: WaveNet, LSTM, ConvNet
// or Linear. prepare allocates everything for blocks of up to maxBlock
// samples; reset, prewarm and process never allocate, lock or call the
// system, so process runs on the audio thread.
#include "neural/NeuralKernels.h"
#include "neural/NeuralBlueprint.h"

#include <memory>
#include <vector>

namespace vrig
{

class NeuralNetwork
{
public:
    virtual ~NeuralNetwork() = default;

    // Sizes the buffers, then resets.
    void prepare (int maxBlock);
    // Back to the state the network was built in (histories at zero, an
    // LSTM at the initial state its file gives).
    virtual void reset() noexcept = 0;
    // Runs the blueprint's prewarm length of silence through the network, so its
    // state settles where the trainer's did before any signal.
    void prewarm() noexcept;
    // Any n; in and out may be the same buffer.
    void process (const float* in, float* out, int n) noexcept;

    int getMaxBlock() const noexcept { return blockCapacity; }
    int getPrewarmSamples() const noexcept { return prewarmLength; }

protected:
    NeuralNetwork (const NeuralKernels& k, int prewarm) : kernels (k), prewarmLength (prewarm) {}

    virtual void allocate (int maxBlock) = 0;
    // n <= maxBlock.
    virtual void processBlock (const float* in, float* out, int n) noexcept = 0;

    const NeuralKernels& kernels;

private:
    int blockCapacity = 0;
    int prewarmLength = 0;
    std::vector<float> silence, discarded;
};

// The blueprint must pass describeBlueprintProblem. Allocates; call prepare next.
std::unique_ptr<NeuralNetwork> buildNeuralNetwork (const NeuralBlueprint&,
                                                   const NeuralKernels& = widestNeuralKernels());

} // namespace vrig
