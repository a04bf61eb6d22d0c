#pragma once
// The capture format (.nam): JSON with the format version, the
// architecture, its config, the weights, the sample rate and optional
// metadata, versions 0.5.0 to 0.7.x, as the format's reference player reads
// them: WaveNet (the classic layout and the current one, with every layer
// option), LSTM, ConvNet, Linear and SlimmableContainer, models inside
// models (a WaveNet's condition model, a container's submodels) each with
// their own version, config and weights. Keys the format does not define
// are ignored, as the reference player ignores them.
//
// Plain C++ and no file access: the caller reads the text.
#include "neural/NeuralBlueprint.h"

#include <optional>
#include <string>
#include <string_view>

namespace vrig
{

struct CaptureMetadataText
{
    std::string name, modeledBy, gearMake, gearModel, gearType, toneType;
    std::optional<double> loudness;       // dB, the output's RMS for the trainer's standard input
    std::optional<double> inputLevelDbu;  // the gear's input level of a 0 dBFS sine
    std::optional<double> outputLevelDbu; // the level that gave 0 dBFS at the recording input
};

struct CaptureContents
{
    std::string version;
    NeuralBlueprint blueprint;
    CaptureMetadataText metadata;
};

// "" when the text is a capture this plug-in plays (its blueprint checked
// by describeBlueprintProblem), else what is wrong, to follow
// "Could not load FILE: "; `out` is then left alone. Sizes and costs are
// checked before any weight is converted, and a text too large, too deep or
// of too many values is refused before anything is built.
std::string readCaptureText (std::string_view text, CaptureContents& out);

} // namespace vrig
