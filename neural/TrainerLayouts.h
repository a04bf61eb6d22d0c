#pragma once
// The layouts the public capture trainer makes: the four WaveNet sizes of
// its first generation, the A2 WaveNets (full and small) of the second, and
// its LSTM. The editor names a capture's size by them; the benchmark and the
// tests fill them with random weights to stand in for a trained one.
#include "neural/NeuralBlueprint.h"

#include <cstdint>
#include <string>

namespace vrig
{

enum class TrainerSize
{
    standard,
    lite,
    feather,
    nano
};

// A layer array whose layers share their kernel size, activation and
// gating; a WaveNet of such arrays. Without weights.
WaveNetLayerArrayBlueprint uniformLayerArray (int inputs, int channels, int headSize, const std::vector<int>& dilations,
                                              int kernelSize = 3, const NeuralActivation& = {},
                                              GatingMode = GatingMode::none, bool headBias = false);
NeuralBlueprint waveNetOf (std::vector<WaveNetLayerArrayBlueprint>);

// Without weights.
NeuralBlueprint trainerWaveNet (TrainerSize);
// A2: one array of 23 leaky layers, 8 channels (full) or 3 (small).
NeuralBlueprint trainerA2 (int channels = 8);
// A2 as the trainer ships it: a container of the small and the full one.
NeuralBlueprint trainerA2Container();
NeuralBlueprint trainerLstm (int hiddenSize = 24);

// "WaveNet standard" when the blueprint has one of the trainer's WaveNet
// layouts, else the architecture's name ("WaveNet", "LSTM", ...); a
// container or a slimmable WaveNet also says how many sizes it offers.
std::string describeLayout (const NeuralBlueprint&);

// Fills the weights (a condition model's and a container's submodels' too)
// with a deterministic pseudo-random sequence, scaled so that every layer
// stays in its working range.
void fillRandomWeights (NeuralBlueprint&, uint32_t seed);

} // namespace vrig
