/*
 * Builds weightless blueprints for a few fixed network layouts, recognises those layouts in a
 * given blueprint, and fills a blueprint with repeatable random weights. trainerName, behind
 * describeLayout, compares against freshly built layouts, so changing a builder also changes which
 * blueprints get a size name. Weights come last: fillRandomWeights derives their number from the
 * finished layout.
 */
#include "neural/TrainerLayouts.h"

#include "engine/Xorshift.h"
#include "neural/CaptureSizes.h"

#include <iterator>

namespace vrig
{
namespace
{
// Both ends are included: 1 to 512 gives ten values, 128 to 512 gives 128, 256 and 512. The start
// must be at least 1, since doubling 0 never gets past the end.
std::vector<int> powersOfTwo (int from, int to)
{
    std::vector<int> d;
    for (int v = from; v <= to; v *= 2)
        d.push_back (v);
    return d;
}

const char* trainerName (const NeuralBlueprint& blueprint)
{
    const std::pair<TrainerSize, const char*> sizes[] = { { TrainerSize::standard, " standard" },
                                                          { TrainerSize::lite, " lite" },
                                                          { TrainerSize::feather, " feather" },
                                                          { TrainerSize::nano, " nano" } };
    // Only the layer arrays are compared, so the weights play no part. The labels begin with a
    // space because describeLayout appends them straight to the architecture's name; no match
    // gives an empty string.
    for (const auto& [size, label] : sizes)
        if (trainerWaveNet (size).layerArrays == blueprint.layerArrays)
            return label;
    for (int channels : { 8, 3 })
        if (trainerA2 (channels).layerArrays == blueprint.layerArrays)
            return channels == 8 ? " A2" : " A2 small";
    return "";
}
} // namespace

WaveNetLayerArrayBlueprint uniformLayerArray (int inputs, int channels, int headSize, const std::vector<int>& dilations,
                                              int kernelSize, const NeuralActivation& activation, GatingMode gating,
                                              bool headBias)
{
    WaveNetLayerArrayBlueprint a;
    a.inputSize = inputs;
    a.channels = a.bottleneck = channels;
    a.headSize = headSize;
    a.headBias = headBias;
    for (int d : dilations)
    {
        WaveNetLayerBlueprint layer;
        layer.kernelSize = kernelSize;
        layer.dilation = d;
        layer.activation = activation;
        layer.gating = gating;
        a.layers.push_back (layer);
    }
    return a;
}

NeuralBlueprint waveNetOf (std::vector<WaveNetLayerArrayBlueprint> arrays)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::waveNet;
    blueprint.layerArrays = std::move (arrays);
    return blueprint;
}

NeuralBlueprint trainerWaveNet (TrainerSize size)
{
    if (size == TrainerSize::standard)
        return waveNetOf ({ uniformLayerArray (1, 16, 8, powersOfTwo (1, 512)),
                            uniformLayerArray (16, 8, 1, powersOfTwo (1, 512), 3, {}, GatingMode::none, true) });
    const int channels = size == TrainerSize::lite ? 12 : (size == TrainerSize::feather ? 8 : 4);
    // The smaller sizes run through the same twenty dilations in the same order as standard, 1 to
    // 512 twice, but change to the narrower array after 64 instead of after the first 512. The
    // second array therefore has 3 + 10 = 13 layers.
    auto second = powersOfTwo (128, 512);
    const auto rest = powersOfTwo (1, 512);
    second.insert (second.end(), rest.begin(), rest.end());
    // The first array's head size equals the second's channels, because its head output starts the
    // second's head sum: for lite, 12 channels with a head of 6 lead into an array of 6.
    return waveNetOf ({ uniformLayerArray (1, channels, channels / 2, powersOfTwo (1, 64)),
                        uniformLayerArray (channels, channels / 2, 1, second, 3, {}, GatingMode::none, true) });
}

NeuralBlueprint trainerA2 (int channels)
{
    const int dilations[] = { 1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 13, 1, 3, 7, 17, 41, 101, 239 };
    WaveNetLayerArrayBlueprint a;
    a.channels = a.bottleneck = channels;
    a.headSize = 1;
    a.headKernelSize = 16;
    a.headBias = true;
    for (size_t i = 0; i < std::size (dilations); ++i)
    {
        WaveNetLayerBlueprint layer;
        // Layers 14 and 15, the pair with dilations 1 and 13 between the repeated runs, take the
        // long kernel. The second of them looks back 14 * 13 = 182 frames; a dilation of 239 with
        // kernel 6 looks back 5 * 239 = 1195.
        layer.kernelSize = i == 14 || i == 15 ? 15 : 6;
        layer.dilation = dilations[i];
        layer.activation = ActivationKind::leakyRelu;
        a.layers.push_back (layer);
    }
    return waveNetOf ({ a });
}

NeuralBlueprint trainerA2Container()
{
    NeuralBlueprint container;
    container.architecture = NeuralArchitecture::container;
    // The full model has to stay last, as describeLayout names a container after its last
    // submodel.
    container.submodels = { { 0.5, trainerA2 (3) }, { 1.0, trainerA2 (8) } };
    return container;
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
    if (blueprint.architecture == NeuralArchitecture::container && ! blueprint.submodels.empty())
        return describeLayout (blueprint.submodels.back().model) + ", " + std::to_string (blueprint.submodels.size())
            + " sizes";
    std::string name = architectureName (blueprint.architecture);
    if (blueprint.architecture != NeuralArchitecture::waveNet)
        return name;
    // Breakpoints lie between sizes, so two of them mean three sizes.
    if (isSlimmable (blueprint))
        return name + ", " + std::to_string (sizeBreakpoints (blueprint).size() + 1) + " sizes";
    return name + trainerName (blueprint);
}

// A seed of 0 is replaced by 1, because a xorshift generator started at zero stays there.
void fillRandomWeights (NeuralBlueprint& blueprint, uint32_t seed)
{
    // Small weights keep the residual sums and the LSTM's gates moving
    // without saturating; the head scale (a WaveNet's last weight) is set
    // as the trainer sets it.
    Xorshift32 random { seed == 0 ? 1u : seed };
    blueprint.weights.resize ((size_t) expectedWeightCount (blueprint));
    for (auto& w : blueprint.weights)
        w = (random.nextUniform() * 2.0f - 1.0f) * 0.35f;
    if (blueprint.architecture == NeuralArchitecture::waveNet && ! blueprint.weights.empty())
        blueprint.weights.back() = 0.5f;
    // Nested models get seeds of their own, so that they don't repeat the parent's sequence: seed
    // 1 gives 10 for a condition model, and 102 and 203 for two submodels.
    for (auto& condition : blueprint.conditionModel)
        fillRandomWeights (condition, seed * 7u + 3u);
    for (size_t i = 0; i < blueprint.submodels.size(); ++i)
        fillRandomWeights (blueprint.submodels[i].model, seed + 101u * (uint32_t) (i + 1));
}

} // namespace vrig
