/*
 * Cuts signals of any length into blocks the concrete network can take, and picks that network by
 * architecture. prepare must come before prewarm and process, whose loops advance by
 * blockCapacity, which starts at 0.
 */
#include "neural/NeuralNetwork.h"

#include "neural/ConvNetNetwork.h"
#include "neural/LinearNetwork.h"
#include "neural/LstmNetwork.h"
#include "neural/WaveNetNetwork.h"

#include <algorithm>

namespace vrig
{

void NeuralNetwork::prepare (int block)
{
    // At least 1, so those loops move forward.
    blockCapacity = std::max (block, 1);
    silence.assign ((size_t) blockCapacity, 0.0f);
    discarded.assign ((size_t) blockCapacity, 0.0f);
    allocate (blockCapacity);
    // Comes after allocate, because a network's reset works on the buffers just sized.
    reset();
}

void NeuralNetwork::prewarm() noexcept
{
    // A length of 4093 with blocks of 512 runs seven full blocks and one of 509.
    for (int done = 0; done < prewarmLength;)
    {
        const int n = std::min (blockCapacity, prewarmLength - done);
        processBlock (silence.data(), discarded.data(), n);
        done += n;
    }
}

void NeuralNetwork::process (const float* in, float* out, int n) noexcept
{
    for (int start = 0; start < n; start += blockCapacity)
        processBlock (in + start, out + start, std::min (blockCapacity, n - start));
}

std::unique_ptr<NeuralNetwork> buildNeuralNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& kernels)
{
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return std::make_unique<WaveNetNetwork> (blueprint, kernels);
        case NeuralArchitecture::lstm: return std::make_unique<LstmNetwork> (blueprint, kernels);
        case NeuralArchitecture::convNet: return std::make_unique<ConvNetNetwork> (blueprint, kernels);
        case NeuralArchitecture::linear: return std::make_unique<LinearNetwork> (blueprint, kernels);
    }
    return nullptr;
}

} // namespace vrig
