#pragma once
// A WaveNet's config as the capture format gives it, in either of its
// schemas: the classic one (head_size, head_bias, kernel_size, gated) and
// the current one (a head object per layer array, kernel_sizes, activations
// and gating modes per layer, and every layer option).
#include "neural/CaptureJson.h"
#include "neural/NeuralBlueprint.h"

#include <functional>
#include <string>

namespace vrig
{

// Reads a nested model (the condition model) into the blueprint, or says what is wrong with it.
using NestedModelReader = std::function<std::string (JsonValue model, NeuralBlueprint&)>;

// "" or what is wrong; the weights are left for the caller.
std::string readWaveNetConfig (JsonValue config, NeuralBlueprint&, const NestedModelReader&);

} // namespace vrig
