/*
 * Builds the fixed layouts as blueprints and recognises them again. trainerWaveNet is the single
 * source of the WaveNet sizes: describeLayout rebuilds each one and compares, so a change there
 * also changes which captures get a size label. fillRandomWeights takes its length from
 * expectedWeightCount, so the layout must be complete before it is called.
 */
#include "neural/TrainerLayouts.h"

#include "engine/Xorshift.h"

namespace vrig
{
namespace
{
// Includes both ends when they are powers of two: 128 to 512 gives 128, 256, 512. from must be
// above 0, or doubling would never pass to.
std::vector<int> powersOfTwo (int from, int to)
{
    std::vector<int> d;
    for (int v = from; v <= to; v *= 2)
        d.push_back (v);
    return d;
}

// The condition size, activation and gating are left at the blueprint's defaults.
WaveNetLayerArrayBlueprint layerArray (int input, int channels, int head, std::vector<int> dilations, bool headBias)
{
    WaveNetLayerArrayBlueprint a;
    a.inputSize = input;
    a.channels = channels;
    a.headSize = head;
    a.kernelSize = 3;
    a.dilations = std::move (dilations);
    a.headBias = headBias;
    return a;
}

// Dilations must match in order as well as in value. Weights play no part.
bool sameLayout (const WaveNetLayerArrayBlueprint& a, const WaveNetLayerArrayBlueprint& b)
{
    return a.inputSize == b.inputSize && a.conditionSize == b.conditionSize && a.headSize == b.headSize
        && a.channels == b.channels && a.kernelSize == b.kernelSize && a.dilations == b.dilations
        && a.activation == b.activation && a.gated == b.gated && a.headBias == b.headBias;
}
} // namespace

NeuralBlueprint trainerWaveNet (TrainerSize size)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::waveNet;
    if (size == TrainerSize::standard)
    {
        blueprint.layerArrays = { layerArray (1, 16, 8, powersOfTwo (1, 512), false),
                                  layerArray (16, 8, 1, powersOfTwo (1, 512), true) };
        return blueprint;
    }
    const int channels = size == TrainerSize::lite ? 12 : (size == TrainerSize::feather ? 8 : 4);
    // The smaller sizes split the dilations unevenly, 7 layers then 13, but these add up to 127 +
    // 896 + 1023 = 2046, the same as the standard size's 2 * 1023, so the receptive field is
    // equal.
    auto second = powersOfTwo (128, 512);
    const auto rest = powersOfTwo (1, 512);
    second.insert (second.end(), rest.begin(), rest.end());
    // The first head is as wide as the second array's channels, which the chaining of head sums
    // requires: 12 channels give a head of 6 into 6 channels.
    blueprint.layerArrays = { layerArray (1, channels, channels / 2, powersOfTwo (1, 64), false),
                              layerArray (channels, channels / 2, 1, second, true) };
    return blueprint;
}

NeuralBlueprint trainerLstm (int hiddenSize)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::lstm;
    blueprint.lstmLayers = 1;
    blueprint.lstmInputSize = 1;
    blueprint.lstmHiddenSize = hiddenSize;
    return blueprint;
}

std::string describeLayout (const NeuralBlueprint& blueprint)
{
    std::string name = architectureName (blueprint.architecture);
    if (blueprint.architecture != NeuralArchitecture::waveNet)
        return name;
    const std::pair<TrainerSize, const char*> sizes[] = { { TrainerSize::standard, " standard" },
                                                          { TrainerSize::lite, " lite" },
                                                          { TrainerSize::feather, " feather" },
                                                          { TrainerSize::nano, " nano" } };
    for (const auto& [size, label] : sizes)
    {
        const auto layout = trainerWaveNet (size);
        // Comparing the counts first keeps the index below valid in both lists.
        if (layout.layerArrays.size() == blueprint.layerArrays.size())
        {
            bool same = true;
            for (size_t i = 0; i < blueprint.layerArrays.size(); ++i)
                same = same && sameLayout (layout.layerArrays[i], blueprint.layerArrays[i]);
            if (same)
                return name + label;
        }
    }
    return name;
}

void fillRandomWeights (NeuralBlueprint& blueprint, uint32_t seed)
{
    // Small weights keep the residual sums and the LSTM's gates moving
    // without saturating; the head scale (a WaveNet's last weight) is set
    // as the trainer sets it.
    Xorshift32 random { seed == 0 ? 1u : seed };
    blueprint.weights.resize ((size_t) expectedWeightCount (blueprint));
    for (auto& w : blueprint.weights)
        w = (random.nextUniform() * 2.0f - 1.0f) * 0.35f;
    // The list is empty when the layout's sizes were refused, and back() needs an element.
    if (blueprint.architecture == NeuralArchitecture::waveNet && ! blueprint.weights.empty())
        blueprint.weights.back() = 0.5f;
}

} // namespace vrig
