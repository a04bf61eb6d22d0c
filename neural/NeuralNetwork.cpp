/*
 * Builds the network for a capture and drives it in blocks no longer than the prepared capacity.
 * prepare sizes the buffers, runs silence through the network and saves the state that results,
 * and reset copies that state back. The derived classes supply the signal processing and the
 * layout of the state; process and processRows need prepare or allocateBuffers first.
 */
#include "neural/NeuralNetwork.h"

#include "neural/CaptureSizes.h"
#include "neural/ConvNetNetwork.h"
#include "neural/LinearNetwork.h"
#include "neural/LstmNetwork.h"
#include "neural/WaveNetNetwork.h"

#include <algorithm>

namespace vrig
{

void NeuralNetwork::allocateBuffers (int block)
{
    // At least 1, because process and prewarm advance by this and would not end with 0.
    blockCapacity = std::max (block, 1);
    allocate (blockCapacity);
}

void NeuralNetwork::prepare (int block)
{
    allocateBuffers (block);
    silence.assign ((size_t) blockCapacity, 0.0f);
    discarded.assign ((size_t) blockCapacity * (size_t) outputChannelCount, 0.0f);
    clearState();
    prewarm();
    settled.resize (stateSize());
    // saveState may move the pointer it is given, so it gets a local one.
    float* to = settled.data();
    saveState (to);
    silence = {};
    discarded = {};
}

void NeuralNetwork::reset() noexcept
{
    // Not prepared yet: there is no settled state to go back to.
    if (settled.size() != stateSize())
    {
        clearState();
        return;
    }
    const float* from = settled.data();
    loadState (from);
}

void NeuralNetwork::prewarm() noexcept
{
    for (int done = 0; done < prewarmLength;)
    {
        // The last block is the remainder: 4093 samples in blocks of 512 end with one of 509.
        const int n = std::min (blockCapacity, prewarmLength - done);
        processBlock (silence.data(), discarded.data(), blockCapacity, n);
        done += n;
    }
}

void NeuralNetwork::process (const float* in, float* out, int n) noexcept
{
    for (int start = 0; start < n; start += blockCapacity)
    {
        const int m = std::min (blockCapacity, n - start);
        processBlock (in + start, out + start, m, m);
    }
}

void NeuralNetwork::processRows (const float* in, float* out, int outStride, int n) noexcept
{
    processBlock (in, out, outStride, n);
}

std::unique_ptr<NeuralNetwork> buildNeuralNetwork (const NeuralBlueprint& capture, double size,
                                                   const NeuralKernels& kernels)
{
    const auto blueprint = blueprintAtSize (capture, size);
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return std::make_unique<WaveNetNetwork> (blueprint, kernels);
        case NeuralArchitecture::lstm: return std::make_unique<LstmNetwork> (blueprint, kernels);
        case NeuralArchitecture::convNet: return std::make_unique<ConvNetNetwork> (blueprint, kernels);
        case NeuralArchitecture::linear: return std::make_unique<LinearNetwork> (blueprint, kernels);
        case NeuralArchitecture::container: break; // resolved above
    }
    return nullptr;
}

} // namespace vrig
