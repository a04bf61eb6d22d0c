#pragma once
// The layouts the public capture trainer makes: the four WaveNet sizes and
// its LSTM. The editor names a capture's size by them; the benchmark and
// the tests fill them with random weights to stand in for a trained one.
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

// Without weights.
NeuralBlueprint trainerWaveNet (TrainerSize);
NeuralBlueprint trainerLstm (int hiddenSize = 24);

// "WaveNet standard" when the blueprint has one of the trainer's WaveNet
// layouts, else the architecture's name ("WaveNet", "LSTM", ...).
std::string describeLayout (const NeuralBlueprint&);

// Fills the weights with a deterministic pseudo-random sequence, scaled
// so that every layer stays in its working range.
void fillRandomWeights (NeuralBlueprint&, uint32_t seed);

} // namespace vrig
