/*
 * Builds the JSON text by joining strings, without a JSON library. Both entry points at the end
 * call modelJson, which writes the outer object with the weights and takes the config from
 * configJson. That one calls modelJson again for a condition model or a container's submodels,
 * handing down the version and the schema request. Nothing is escaped or validated, so the version
 * and metadata texts must already be fit to stand in JSON.
 */
#pragma once
// Writes a blueprint as a capture file's JSON text, the way the public trainer
// lays it out, so the tests (and the renderer's) have captures to load: the
// classic schema of the 0.5 files where the blueprint fits it, the current
// one (0.7: a head object per layer array, every setting per layer) always
// on request.
#include "neural/NeuralBlueprint.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace vrig::test
{

// Elements are streamed as they are, which suits whole numbers: 1, 2, 4 gives "[1, 2, 4]" and an
// empty list "[]". Weights and slopes go through jsonNumber instead, because a stream keeps six
// digits by default.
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

// Nine significant digits are enough to read any float back as the same float; 0.1f becomes
// 0.100000001. The value must be finite, since JSON has no infinity or NaN.
inline std::string jsonNumber (double v)
{
    char number[32];
    std::snprintf (number, sizeof (number), "%.9g", v);
    return number;
}

// Kinds with parameters are objects in either schema. asObject matters only for the rest, which
// are written as a bare name or as an object holding just the type.
inline std::string activationJson (const NeuralActivation& a, bool asObject = false)
{
    const std::string name = activationName (a.kind);
    switch (a.kind)
    {
        case ActivationKind::leakyRelu:
            // Reads the first slope unchecked, so a leakyRelu activation must carry at least one.
            return "{\"type\": \"LeakyReLU\", \"negative_slope\": " + jsonNumber (a.slopes[0]) + "}";
        case ActivationKind::pRelu:
        {
            std::string slopes;
            for (size_t i = 0; i < a.slopes.size(); ++i)
                slopes += (i > 0 ? ", " : "") + jsonNumber (a.slopes[i]);
            return "{\"type\": \"PReLU\", \"negative_slopes\": [" + slopes + "]}";
        }
        case ActivationKind::leakyHardTanh:
            return "{\"type\": \"LeakyHardtanh\", \"min_val\": " + jsonNumber (a.minValue)
                + ", \"max_val\": " + jsonNumber (a.maxValue) + ", \"min_slope\": " + jsonNumber (a.minSlope)
                + ", \"max_slope\": " + jsonNumber (a.maxSlope) + "}";
        default: return asObject ? "{\"type\": \"" + name + "\"}" : "\"" + name + "\"";
    }
}

// Needed because a stream writes a bool as 1 or 0, which JSON would read as a number.
inline const char* flag (bool b) { return b ? "true" : "false"; }

// True when the classic schema says all there is of the array.
inline bool classicArray (const WaveNetLayerArrayBlueprint& a)
{
    // A default array, used only for its FiLM settings: the classic schema has no keys for them,
    // so any that differ from the default call for the current one.
    WaveNetLayerArrayBlueprint plain;
    // The array must have at least one layer.
    const auto& first = a.layers.front();
    // Classic files have a single gated flag and no key for the secondary activation. Blended
    // gating, or gating with anything but a sigmoid, would be lost there.
    const bool classicLayer = first.gating == GatingMode::none
        || (first.gating == GatingMode::gated && first.secondary.kind == ActivationKind::sigmoid);
    // The classic schema stores these settings once per array, so all layers must agree. Dilations
    // may differ, as they are listed per layer, and the secondary activation counts only where
    // gating uses it.
    for (const auto& l : a.layers)
        if (l.kernelSize != first.kernelSize || l.activation != first.activation || l.gating != first.gating
            || (l.gating != GatingMode::none && l.secondary != first.secondary))
            return false;
    // None of these settings has a classic key, so each must have the one value that leaving it
    // out stands for. With 16 channels and a bottleneck of 8, for example, the array is written in
    // the current schema.
    return classicLayer && a.bottleneck == a.channels && a.layer1x1 && a.layer1x1Groups == 1 && ! a.head1x1
        && a.inputGroups == 1 && a.mixinGroups == 1 && a.headKernelSize == 1 && a.headDilation == 1
        && a.convPreFilm == plain.convPreFilm && a.convPostFilm == plain.convPostFilm
        && a.mixinPreFilm == plain.mixinPreFilm && a.mixinPostFilm == plain.mixinPostFilm
        && a.activationPreFilm == plain.activationPreFilm && a.activationPostFilm == plain.activationPostFilm
        && a.layer1x1PostFilm == plain.layer1x1PostFilm && a.head1x1PostFilm == plain.head1x1PostFilm
        && a.slimChannels.empty();
}

inline std::string filmJson (const FilmBlueprint& f)
{
    return std::string ("{\"active\": ") + flag (f.active) + ", \"shift\": " + flag (f.shift)
        + ", \"groups\": " + std::to_string (f.groups) + "}";
}

inline std::string currentArrayJson (const WaveNetLayerArrayBlueprint& a)
{
    std::ostringstream c;
    std::vector<int> kernels, dilations;
    std::string activations, modes, secondaries;
    // Fills five lists in step: entry i of each belongs to layer i.
    for (size_t i = 0; i < a.layers.size(); ++i)
    {
        const auto& l = a.layers[i];
        kernels.push_back (l.kernelSize);
        dilations.push_back (l.dilation);
        const char* comma = i > 0 ? ", " : "";
        activations += comma + activationJson (l.activation, true);
        // The comma and the mode are both character pointers, which can't be added, so one is
        // turned into a string first.
        modes += std::string (comma)
            + (l.gating == GatingMode::none        ? "\"none\""
                   : l.gating == GatingMode::gated ? "\"gated\""
                                                   : "\"blended\"");
        // An ungated layer gets null instead of being skipped, or the entries after it would move
        // to the wrong layers.
        secondaries += comma + (l.gating == GatingMode::none ? std::string ("null") : activationJson (l.secondary));
    }
    c << "{\"input_size\": " << a.inputSize << ", \"condition_size\": " << a.conditionSize
      << ", \"head\": {\"out_channels\": " << a.headSize << ", \"kernel_size\": " << a.headKernelSize
      << ", \"head_dilation\": " << a.headDilation << ", \"bias\": " << flag (a.headBias) << "}"
      << ", \"channels\": " << a.channels << ", \"bottleneck\": " << a.bottleneck
      << ", \"kernel_sizes\": " << jsonList (kernels) << ", \"dilations\": " << jsonList (dilations)
      << ", \"activation\": [" << activations << "], \"gating_mode\": [" << modes << "], \"secondary_activation\": ["
      << secondaries << "], \"groups_input\": " << a.inputGroups << ", \"groups_input_mixin\": " << a.mixinGroups
      << ", \"layer1x1\": {\"active\": " << flag (a.layer1x1) << ", \"groups\": " << a.layer1x1Groups
      << "}, \"head1x1\": {\"active\": " << flag (a.head1x1) << ", \"out_channels\": " << a.head1x1Outputs
      << ", \"groups\": " << a.head1x1Groups << "}"
      << ", \"conv_pre_film\": " << filmJson (a.convPreFilm) << ", \"conv_post_film\": " << filmJson (a.convPostFilm)
      << ", \"input_mixin_pre_film\": " << filmJson (a.mixinPreFilm)
      << ", \"input_mixin_post_film\": " << filmJson (a.mixinPostFilm)
      << ", \"activation_pre_film\": " << filmJson (a.activationPreFilm)
      << ", \"activation_post_film\": " << filmJson (a.activationPostFilm)
      << ", \"layer1x1_post_film\": " << filmJson (a.layer1x1PostFilm)
      << ", \"head1x1_post_film\": " << filmJson (a.head1x1PostFilm) << ", \"slimmable\": ";
    // Either branch also closes the array's object: the last of the three braces below does that,
    // after those of kwargs and slimmable.
    if (a.slimChannels.empty())
        c << "null}";
    else
        c << "{\"method\": \"slice_channels_uniform\", \"kwargs\": {\"allowed_channels\": " << jsonList (a.slimChannels)
          << "}}}";
    return c.str();
}

// Takes kernel size, activation and gating from the first layer alone, so it is right only for
// arrays that classicArray accepts.
inline std::string classicArrayJson (const WaveNetLayerArrayBlueprint& a)
{
    std::vector<int> dilations;
    for (const auto& l : a.layers)
        dilations.push_back (l.dilation);
    std::ostringstream c;
    c << "{\"input_size\": " << a.inputSize << ", \"condition_size\": " << a.conditionSize
      << ", \"head_size\": " << a.headSize << ", \"channels\": " << a.channels
      << ", \"kernel_size\": " << a.layers.front().kernelSize << ", \"dilations\": " << jsonList (dilations)
      << ", \"activation\": " << activationJson (a.layers.front().activation)
      << ", \"gated\": " << flag (a.layers.front().gating == GatingMode::gated)
      << ", \"head_bias\": " << flag (a.headBias) << "}";
    return c.str();
}

// Declared ahead because configJson and modelJson call each other.
inline std::string modelJson (const NeuralBlueprint&, const std::string& metadata, const std::string& version,
                              bool current);

inline std::string configJson (const NeuralBlueprint& blueprint, const std::string& version, bool current)
{
    std::ostringstream c;
    // Written only when it differs from 1, and only by the LSTM, ConvNet and linear cases below;
    // the WaveNet case doesn't use it.
    const std::string outputs =
        blueprint.outputChannels != 1 ? ", \"out_channels\": " + std::to_string (blueprint.outputChannels) : "";
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet:
        {
            // The choice is made for the model as a whole. A post head, a condition model or one
            // array that doesn't fit puts all of its arrays into the current schema, so the two
            // layouts never mix in one list.
            bool classic = ! current && blueprint.conditionModel.empty() && blueprint.postHead.kernelSizes.empty();
            for (const auto& a : blueprint.layerArrays)
                classic = classic && classicArray (a);
            c << "{\"layers\": [";
            for (size_t i = 0; i < blueprint.layerArrays.size(); ++i)
                c << (i > 0 ? ", " : "")
                  << (classic ? classicArrayJson (blueprint.layerArrays[i])
                              : currentArrayJson (blueprint.layerArrays[i]));
            c << "], \"head\": ";
            const auto& head = blueprint.postHead;
            // The key is written either way, with null for a model without a post head.
            if (head.kernelSizes.empty())
                c << "null";
            else
                c << "{\"channels\": " << head.channels << ", \"out_channels\": " << head.outputs
                  << ", \"kernel_sizes\": " << jsonList (head.kernelSizes)
                  << ", \"activation\": " << activationJson (head.activation) << "}";
            // A constant, not taken from the blueprint.
            c << ", \"head_scale\": 0.02";
            // The condition model is written as a complete model with its own weights and no
            // metadata. It chooses its schema afresh, so it can be classic inside a model that is
            // not.
            if (! blueprint.conditionModel.empty())
                c << ", \"condition_dsp\": " << modelJson (blueprint.conditionModel.front(), {}, version, current);
            c << "}";
            break;
        }
        case NeuralArchitecture::lstm:
            c << "{\"input_size\": " << blueprint.lstmInputSize << ", \"hidden_size\": " << blueprint.lstmHiddenSize
              << ", \"num_layers\": " << blueprint.lstmLayers << outputs << "}";
            break;
        case NeuralArchitecture::convNet:
            c << "{\"channels\": " << blueprint.convChannels
              << ", \"dilations\": " << jsonList (blueprint.convDilations)
              << ", \"batchnorm\": " << flag (blueprint.convBatchNorm)
              << ", \"activation\": " << activationJson (blueprint.convActivation) << outputs << "}";
            break;
        case NeuralArchitecture::linear:
            c << "{\"receptive_field\": " << blueprint.linearReceptiveField
              << ", \"bias\": " << flag (blueprint.linearBias) << outputs << "}";
            break;
        case NeuralArchitecture::container:
            // Each submodel is a complete model paired with its max_value. They are written in the
            // blueprint's order, without sorting.
            c << "{\"submodels\": [";
            for (size_t i = 0; i < blueprint.submodels.size(); ++i)
                c << (i > 0 ? ", " : "") << "{\"max_value\": " << jsonNumber (blueprint.submodels[i].maxSize)
                  << ", \"model\": " << modelJson (blueprint.submodels[i].model, {}, version, current) << "}";
            c << "]}";
            break;
    }
    return c.str();
}

inline std::string modelJson (const NeuralBlueprint& blueprint, const std::string& metadata, const std::string& version,
                              bool current)
{
    std::ostringstream out;
    out << "{\"version\": \"" << version << "\", \"architecture\": \"" << architectureName (blueprint.architecture)
        << "\", \"config\": " << configJson (blueprint, version, current) << ", \"weights\": [";
    for (size_t i = 0; i < blueprint.weights.size(); ++i)
        out << (i > 0 ? ", " : "") << jsonNumber (blueprint.weights[i]);
    out << "], \"sample_rate\": " << blueprint.sampleRate;
    // Inserted as it stands, without quotes, so it has to be a JSON object already.
    if (! metadata.empty())
        out << ", \"metadata\": " << metadata;
    out << "}";
    return out.str();
}

// metadata is the JSON object text, or empty for none. The classic schema
// where the blueprint fits it.
inline std::string captureJson (const NeuralBlueprint& blueprint, const std::string& metadata = {},
                                const std::string& version = "0.5.4")
{
    // The version is only a label here: a blueprint that needs the current schema gets it even
    // under the default 0.5.4.
    return modelJson (blueprint, metadata, version, false);
}

// Always the current schema, as the trainer writes it today.
inline std::string currentCaptureJson (const NeuralBlueprint& blueprint, const std::string& metadata = {},
                                       const std::string& version = "0.7.0")
{
    return modelJson (blueprint, metadata, version, true);
}

} // namespace vrig::test
