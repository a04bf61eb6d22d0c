/*
 * Works out what a capture plays at a given size and where along the size range that changes. A
 * container resolves to one submodel, while a WaveNet resolves to a channel count per layer array,
 * and its weights are then cut down to match. blueprintAtSize ties this together and calls itself
 * for submodels and condition models, so the result is plain at every depth. The breakpoints must
 * follow the same selection rules as submodelIndexAt and slimChannelsAt, or a plan would prepare
 * networks for the wrong ranges.
 */
#include "neural/CaptureSizes.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
double clampSize (double size) { return std::isfinite (size) ? std::min (1.0, std::max (0.0, size)) : 1.0; }

// A list with a single entry offers no choice, so it does not count as slimmable.
bool hasSlimmableArray (const NeuralBlueprint& b)
{
    if (b.architecture != NeuralArchitecture::waveNet)
        return false;
    for (const auto& a : b.layerArrays)
        if (a.slimChannels.size() > 1)
            return true;
    return false;
}

// Copies the first slimOut outputs of the first slimIn inputs of a tensor
// stored output by output, input by input, tap by tap, then its bias.
struct Slicer
{
    // `next` is the read position in the full weights and runs on from one tensor to the next, so
    // calls must follow the stored order exactly.
    const std::vector<float>& from;
    std::vector<float>& to;
    size_t next = 0;

    void tensor (int fullIn, int fullOut, int taps, int slimIn, int slimOut, bool bias)
    {
        if (from.empty())
            return;
        // Skipped values still advance `next`. Cutting 3 inputs and 2 outputs to 2 and 1, with one
        // tap and a bias, reads 8 values and keeps those at 0, 1 and 6.
        for (int o = 0; o < fullOut; ++o)
            for (int i = 0; i < fullIn; ++i)
                for (int t = 0; t < taps; ++t, ++next)
                    if (o < slimOut && i < slimIn)
                        to.push_back (from[next]);
        if (bias)
            for (int o = 0; o < fullOut; ++o, ++next)
                if (o < slimOut)
                    to.push_back (from[next]);
    }

    void film (const FilmBlueprint& f, int condition, int fullRows, int slimRows)
    {
        // An inactive FiLM has no weights stored, so nothing is read for it. The condition side
        // keeps its full width.
        if (f.active)
        {
            const int scale = f.shift ? 2 : 1;
            tensor (condition, scale * fullRows, 1, condition, scale * slimRows, true);
        }
    }
};

int slimBottleneck (const WaveNetLayerArrayBlueprint& a, int channels)
{
    // Without a layer1x1 the bottleneck has to equal the channels. With one it shrinks in
    // proportion, rounded down but at least 1: bottleneck 4 of 8 channels becomes 1 at 3 channels,
    // and also at 1.
    return a.layer1x1 ? std::max (1, a.bottleneck * channels / a.channels) : channels;
}

// Expects one entry in `channels` per layer array, and a blueprint that passes canSlice:
// slimChannelsAt returns the full counts otherwise, so blueprintAtSize does not get here.
NeuralBlueprint sliceWaveNet (const NeuralBlueprint& full, const std::vector<int>& channels)
{
    NeuralBlueprint slim = full;
    // Sizes alone while the weights are not there yet (or not all there).
    const bool withWeights = (double) full.weights.size() == expectedWeightCount (full);
    // Needs a name because the Slicer holds a reference to it; while it is empty, tensor copies
    // nothing and only the sizes below are worked out.
    std::vector<float> none;
    slim.weights.clear();
    Slicer s { withWeights ? full.weights : none, slim.weights };
    const size_t count = full.layerArrays.size();
    for (size_t i = 0; i < count; ++i)
    {
        const auto& a = full.layerArrays[i];
        auto& out = slim.layerArrays[i];
        out.slimChannels.clear();
        out.channels = channels[i];
        out.bottleneck = slimBottleneck (a, channels[i]);
        // Neighbouring arrays have to agree on width: with channels { 2, 1 }, array 0 gets
        // headSize 1 and array 1 gets inputSize 2. The first input and the last head keep their
        // full size.
        out.inputSize = i == 0 ? a.inputSize : channels[i - 1];
        out.headSize = i + 1 < count ? channels[i + 1] : a.headSize;

        const int c = a.channels, cs = out.channels, b = a.bottleneck, bs = out.bottleneck;
        const int condition = a.conditionSize, h1 = a.head1x1Outputs;
        s.tensor (a.inputSize, c, 1, out.inputSize, cs, false);
        for (const auto& layer : a.layers)
        {
            const int z = a.zRows (layer), zs = out.zRows (layer);
            s.tensor (c, z, layer.kernelSize, cs, zs, true);
            s.tensor (condition, z, 1, condition, zs, false);
            if (a.layer1x1)
                s.tensor (b, c, 1, bs, cs, true);
            // Only the input side shrinks here; the h1 outputs stay whole, which is why the FiLM
            // after it is copied in full too.
            if (a.head1x1)
                s.tensor (b, h1, 1, bs, h1, true);
            s.film (a.convPreFilm, condition, c, cs);
            s.film (a.convPostFilm, condition, z, zs);
            s.film (a.mixinPreFilm, condition, condition, condition);
            s.film (a.mixinPostFilm, condition, z, zs);
            s.film (a.activationPreFilm, condition, z, zs);
            s.film (a.activationPostFilm, condition, b, bs);
            if (a.layer1x1)
                s.film (a.layer1x1PostFilm, condition, c, cs);
            if (a.head1x1)
                s.film (a.head1x1PostFilm, condition, h1, h1);
        }
        s.tensor (a.headInputs(), a.headSize, 1, out.headInputs(), out.headSize, a.headBias);
    }
    if (withWeights)
        slim.weights.push_back (full.weights.back()); // head scale
    return slim;
}

// Condition models play at their full size.
void resolveConditionModels (NeuralBlueprint& b)
{
    // The recursive call resolves any condition models nested inside this one as well.
    for (auto& condition : b.conditionModel)
        condition = blueprintAtSize (condition, 1.0);
}
} // namespace

bool canSlice (const NeuralBlueprint& b)
{
    // The Slicer treats each tensor as dense, with every output holding weights for every input,
    // and reads the head with one tap. Groups on a 1x1 that is switched off do not matter.
    for (const auto& a : b.layerArrays)
        if (a.headKernelSize != 1 || a.inputGroups != 1 || a.mixinGroups != 1 || (a.layer1x1 && a.layer1x1Groups != 1)
            || (a.head1x1 && a.head1x1Groups != 1))
            return false;
    return true;
}

size_t submodelIndexAt (const NeuralBlueprint& container, double size)
{
    size = clampSize (size);
    // The comparison is strict, so a size equal to maxSize moves on to the next submodel, as in
    // sizeIndexAt. With limits 0.5 and 1.0, size 0.5 gives index 1, and size 1.0 fits neither and
    // falls back to the last.
    for (size_t i = 0; i < container.submodels.size(); ++i)
        if (size < container.submodels[i].maxSize)
            return i;
    return container.submodels.empty() ? 0 : container.submodels.size() - 1;
}

std::vector<int> slimChannelsAt (const NeuralBlueprint& b, double size)
{
    size = clampSize (size);
    std::vector<int> channels;
    const bool sliceable = canSlice (b);
    for (const auto& a : b.layerArrays)
    {
        const auto& allowed = a.slimChannels;
        if (allowed.empty() || ! sliceable)
        {
            channels.push_back (a.channels);
            continue;
        }
        const auto last = (double) allowed.size() - 1.0;
        // Four allowed counts split the range into quarters: 0.5 gives index 2, while 1.0 would
        // give 4 and is held at 3.
        const auto index = (size_t) std::min (std::floor (size * (double) allowed.size()), last);
        channels.push_back (allowed[index]);
    }
    return channels;
}

std::vector<double> sizeBreakpoints (const NeuralBlueprint& b)
{
    std::vector<double> points;
    if (b.architecture == NeuralArchitecture::container)
    {
        // The last submodel has no successor to hand over to, so its limit is no breakpoint.
        // Limits outside (0, 1] are left out because no clamped size can cross them.
        for (size_t i = 0; i + 1 < b.submodels.size(); ++i)
            if (b.submodels[i].maxSize > 0.0 && b.submodels[i].maxSize <= 1.0)
                points.push_back (b.submodels[i].maxSize);
    }
    else if (hasSlimmableArray (b) && canSlice (b))
    {
        for (const auto& a : b.layerArrays)
            for (size_t i = 1; i < a.slimChannels.size(); ++i)
                points.push_back ((double) i / (double) a.slimChannels.size());
    }
    std::sort (points.begin(), points.end());
    // Arrays may share breakpoints: lists of 2 and 4 counts both give 0.5. A repeat would add an
    // empty range, and a network that sizeIndexAt never picks.
    points.erase (std::unique (points.begin(), points.end()), points.end());
    return points;
}

NeuralBlueprint blueprintAtSize (const NeuralBlueprint& b, double size)
{
    if (b.architecture == NeuralArchitecture::container)
        return b.submodels.empty() ? b : blueprintAtSize (b.submodels[submodelIndexAt (b, size)].model, 1.0);
    if (! hasSlimmableArray (b))
    {
        auto plain = b;
        for (auto& a : plain.layerArrays)
            a.slimChannels.clear();
        resolveConditionModels (plain);
        return plain;
    }
    const auto channels = slimChannelsAt (b, size);
    bool full = true;
    // When no array shrinks, the weights are copied untouched instead of being sliced.
    for (size_t i = 0; i < channels.size(); ++i)
        full = full && channels[i] == b.layerArrays[i].channels;
    auto plain = full ? b : sliceWaveNet (b, channels);
    for (auto& a : plain.layerArrays)
        a.slimChannels.clear();
    resolveConditionModels (plain);
    return plain;
}

std::string describeSize (const NeuralBlueprint& b, double size)
{
    if (! isSlimmable (b))
        return {};
    if (b.architecture == NeuralArchitecture::container)
        return "submodel " + std::to_string (submodelIndexAt (b, size) + 1) + " of "
            + std::to_string (b.submodels.size());
    // Each layer array gets its own entry, for example "2 of 3, 1 of 2 channels".
    const auto channels = slimChannelsAt (b, size);
    std::string text;
    for (size_t i = 0; i < channels.size(); ++i)
        text +=
            (i > 0 ? ", " : "") + std::to_string (channels[i]) + " of " + std::to_string (b.layerArrays[i].channels);
    return text + " channels";
}

} // namespace vrig
