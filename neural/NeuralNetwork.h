#pragma once
// A neural capture's network, built from its blueprint: WaveNet, LSTM,
// ConvNet or Linear. prepare allocates everything for blocks of up to
// maxBlock samples and runs the warm-up; reset and process never allocate,
// lock or call the system, so they run on the audio thread.
#include "neural/NeuralBlueprint.h"
#include "neural/NeuralKernels.h"

#include <memory>
#include <vector>

namespace vrig
{

class NeuralNetwork
{
public:
    virtual ~NeuralNetwork() = default;

    // Sizes the buffers, then runs the blueprint's warm-up (its prewarm
    // length of silence) so the state settles where the trainer's did, and
    // keeps that settled state for reset.
    void prepare (int maxBlock);
    // Back to the settled state, by copying it: no warm-up runs again.
    void reset() noexcept;
    // Any n, for a network of one output; in and out may be the same buffer.
    void process (const float* in, float* out, int n) noexcept;
    // n <= getMaxBlock(); output channel c goes to out + c * outStride.
    void processRows (const float* in, float* out, int outStride, int n) noexcept;

    int getMaxBlock() const noexcept { return blockCapacity; }
    int getPrewarmSamples() const noexcept { return prewarmLength; }
    int getOutputs() const noexcept { return outputChannelCount; }

    // For a network that runs inside another (a WaveNet's condition model),
    // whose warm-up and settled state are the outer network's: buffers only,
    // the state before any signal, and the state itself.
    void allocateBuffers (int maxBlock);
    virtual void clearState() noexcept = 0;
    virtual size_t stateSize() const noexcept = 0;
    virtual void saveState (float*& to) const noexcept = 0;
    virtual void loadState (const float*& from) noexcept = 0;

protected:
    NeuralNetwork (const NeuralKernels& k, int prewarm, int outputCount)
        : kernels (k), prewarmLength (prewarm), outputChannelCount (outputCount)
    {}

    virtual void allocate (int maxBlock) = 0;
    // n <= maxBlock; output c at out + c * outStride.
    virtual void processBlock (const float* in, float* out, int outStride, int n) noexcept = 0;

    const NeuralKernels& kernels;

private:
    void prewarm() noexcept;

    int blockCapacity = 0;
    int prewarmLength = 0;
    int outputChannelCount = 1;
    std::vector<float> silence, discarded, settled;
};

// The network that plays at `size` (0..1, see CaptureSizes.h; a capture with
// one size ignores it). The blueprint must pass describeBlueprintProblem.
// Allocates; call prepare next.
std::unique_ptr<NeuralNetwork> buildNeuralNetwork (const NeuralBlueprint&, double size = 1.0,
                                                   const NeuralKernels& = widestNeuralKernels());

} // namespace vrig
