/*
 * Builds the JSON text of a capture in memory and returns it; nothing here touches the disk.
 * captureJson writes the outer object with the weights and sample rate, and takes the
 * architecture-specific part from configJson, which in turn uses the list and activation helpers.
 * Strings are inserted as given, without escaping or checks.
 */
#pragma once
// Writes a blueprint as a capture file's JSON text, the way the public trainer
// lays it out, so the tests (and the renderer's) have captures to load.
#include "neural/NeuralBlueprint.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace vrig::test
{

inline const char* activationName (NeuralActivation a)
{
    switch (a)
    {
        case NeuralActivation::tanh: return "Tanh";
        case NeuralActivation::hardTanh: return "Hardtanh";
        case NeuralActivation::relu: return "ReLU";
        case NeuralActivation::leakyRelu: return "LeakyReLU";
        case NeuralActivation::sigmoid: return "Sigmoid";
        case NeuralActivation::silu: return "SiLU";
    }
    // Reached only for a value outside the enumerators above.
    return "";
}

// Works for any type with size() and an index operator whose elements can be streamed. The
// separator precedes every element but the first, so { 1, 2, 4 } gives "[1, 2, 4]" and an empty
// list "[]".
template <typename List>
std::string jsonList (const List& values)
{
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < values.size(); ++i)
        out << (i > 0 ? ", " : "") << values[i];
    out << "]";
    return out.str();
}

inline std::string configJson (const NeuralBlueprint& blueprint)
{
    std::ostringstream c;
    // A bool would stream as 1 or 0, while JSON needs the words true and false.
    const auto flag = [] (bool b) { return b ? "true" : "false"; };
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet:
            c << "{\"layers\": [";
            for (size_t i = 0; i < blueprint.layerArrays.size(); ++i)
            {
                const auto& a = blueprint.layerArrays[i];
                c << (i > 0 ? ", " : "") << "{\"input_size\": " << a.inputSize
                  << ", \"condition_size\": " << a.conditionSize << ", \"head_size\": " << a.headSize
                  << ", \"channels\": " << a.channels << ", \"kernel_size\": " << a.kernelSize
                  << ", \"dilations\": " << jsonList (a.dilations) << ", \"activation\": \""
                  << activationName (a.activation) << "\", \"gated\": " << flag (a.gated)
                  << ", \"head_bias\": " << flag (a.headBias) << "}";
            }
            // The head and its scale are constants here, not values from the blueprint.
            c << "], \"head\": null, \"head_scale\": 0.02}";
            break;
        case NeuralArchitecture::lstm:
            c << "{\"input_size\": " << blueprint.lstmInputSize << ", \"hidden_size\": " << blueprint.lstmHiddenSize
              << ", \"num_layers\": " << blueprint.lstmLayers << "}";
            break;
        case NeuralArchitecture::convNet:
            c << "{\"channels\": " << blueprint.convChannels
              << ", \"dilations\": " << jsonList (blueprint.convDilations)
              << ", \"batchnorm\": " << flag (blueprint.convBatchNorm) << ", \"activation\": \""
              << activationName (blueprint.convActivation) << "\"}";
            break;
        case NeuralArchitecture::linear:
            c << "{\"receptive_field\": " << blueprint.linearReceptiveField
              << ", \"bias\": " << flag (blueprint.linearBias) << "}";
            break;
    }
    return c.str();
}

// metadata is the JSON object text, or empty for none.
inline std::string captureJson (const NeuralBlueprint& blueprint, const std::string& metadata = {},
                                const std::string& version = "0.5.4")
{
    std::ostringstream out;
    out << "{\"version\": \"" << version << "\", \"architecture\": \"" << architectureName (blueprint.architecture)
        << "\", \"config\": " << configJson (blueprint) << ", \"weights\": [";
    char number[32];
    for (size_t i = 0; i < blueprint.weights.size(); ++i)
    {
        // Nine significant digits are enough to read back the same float, where the stream's
        // default of six would lose precision. A long case such as -1.17549435e-38 takes 15
        // characters, well within the buffer. Weights must be finite, since JSON has no form for
        // infinity or NaN.
        std::snprintf (number, sizeof (number), "%.9g", (double) blueprint.weights[i]);
        out << (i > 0 ? ", " : "") << number;
    }
    out << "], \"sample_rate\": " << blueprint.sampleRate;
    // The key is left out altogether when there is no text, because a key without a value would
    // not be valid JSON.
    if (! metadata.empty())
        out << ", \"metadata\": " << metadata;
    out << "}";
    return out.str();
}

} // namespace vrig::test
