/*
 * Derives figures from a network's description without building it: how many weights it should
 * have, how many outputs it gives, how long it must run to settle and roughly what a sample costs.
 * Each public function switches on the architecture and hands the larger cases to helpers above.
 * The weight counts must mirror the order and shapes the network constructors read, so a change to
 * a layout belongs in both places. Containers and condition models hold whole blueprints, which is
 * why several functions call themselves. The comparisons ignore settings that have no effect while
 * their feature is off.
 */
#include "neural/NeuralBlueprint.h"

#include <algorithm>

namespace vrig
{
namespace
{
// A grouped convolution's weights: each group maps its share of the inputs
// to its share of the outputs.
double convolutionWeights (double inputs, double outputs, double taps, double groups, bool bias)
{
    // Each output sees only inputs / groups inputs. For 4 inputs, 8 outputs, 3 taps and 2 groups
    // with bias: 4 * 8 * 3 / 2 + 8 = 56. Working in double keeps large sizes from overflowing an
    // int, and a group count that does not divide evenly can leave a fraction.
    return inputs * outputs * taps / groups + (bias ? outputs : 0.0);
}

double filmWeights (const FilmBlueprint& film, double condition, double channels)
{
    // A film is a one-tap convolution from the condition, with a bias. Having a shift doubles its
    // outputs: condition 1, 8 channels and one group give 16 + 16 = 32, against 8 + 8 = 16 without
    // it. An inactive film counts nothing.
    return film.active ? convolutionWeights (condition, (film.shift ? 2.0 : 1.0) * channels, 1.0, film.groups, true)
                       : 0.0;
}

// In the order the file stores them: the input's rechannel, then per layer
// the dilated convolution, the condition's mix-in, the two 1x1s and the
// modulations, then the array's head.
double layerArrayWeights (const WaveNetLayerArrayBlueprint& a)
{
    // Copied to double so that the products below are not formed in int.
    const double c = a.channels, b = a.bottleneck, condition = a.conditionSize;
    double count = a.inputSize * c;
    for (const auto& layer : a.layers)
    {
        // Gated layers have twice the bottleneck's rows here, yet the 1x1s further down read b,
        // the width after the two halves are combined.
        const double z = a.zRows (layer);
        count += convolutionWeights (c, z, layer.kernelSize, a.inputGroups, true);
        count += convolutionWeights (condition, z, 1, a.mixinGroups, false);
        if (a.layer1x1)
            count += convolutionWeights (b, c, 1, a.layer1x1Groups, true);
        if (a.head1x1)
            count += convolutionWeights (b, a.head1x1Outputs, 1, a.head1x1Groups, true);
        count += filmWeights (a.convPreFilm, condition, c) + filmWeights (a.convPostFilm, condition, z)
            + filmWeights (a.mixinPreFilm, condition, condition) + filmWeights (a.mixinPostFilm, condition, z)
            + filmWeights (a.activationPreFilm, condition, z) + filmWeights (a.activationPostFilm, condition, b);
        // These two films follow a 1x1, so they hold weights only when that 1x1 exists.
        if (a.layer1x1)
            count += filmWeights (a.layer1x1PostFilm, condition, c);
        if (a.head1x1)
            count += filmWeights (a.head1x1PostFilm, condition, a.head1x1Outputs);
    }
    return count + convolutionWeights (a.headInputs(), a.headSize, a.headKernelSize, 1, a.headBias);
}

// Each of the head's convolutions and the channels it reads and writes.
template <typename Visit>
void forEachHeadConvolution (const NeuralBlueprint& blueprint, Visit&& visit)
{
    const auto& head = blueprint.postHead;
    // The chain starts from what the last layer array's head delivers, or from one channel when
    // there are no arrays.
    int inputs = blueprint.layerArrays.empty() ? 1 : blueprint.layerArrays.back().headSize;
    for (size_t i = 0; i < head.kernelSizes.size(); ++i)
    {
        // Only the last convolution writes `outputs`; earlier ones write `channels`. Three kernels
        // with headSize 8, channels 4 and outputs 1 are visited as 8 to 4, 4 to 4 and 4 to 1. An
        // empty kernel list visits nothing.
        const int outputs = i + 1 == head.kernelSizes.size() ? head.outputs : head.channels;
        visit (inputs, outputs, head.kernelSizes[i]);
        inputs = outputs;
    }
}

// A condition model's weights are not part of this sum, although waveNetMultiplyAdds does add its
// cost.
double waveNetWeights (const NeuralBlueprint& blueprint)
{
    double count = 0.0;
    for (const auto& a : blueprint.layerArrays)
        count += layerArrayWeights (a);
    forEachHeadConvolution (blueprint,
                            [&] (int in, int out, int taps) { count += convolutionWeights (in, out, taps, 1, true); });
    return count + 1.0; // head scale
}

double lstmWeights (const NeuralBlueprint& blueprint)
{
    const double h = blueprint.lstmHiddenSize;
    double count = 0.0;
    for (int layer = 0; layer < blueprint.lstmLayers; ++layer)
    {
        const double in = layer == 0 ? blueprint.lstmInputSize : h;
        // For H = 16 and one input: 4 * 16 * 17 + 64 + 32 = 1184. With a single layer and one
        // output, the head adds 16 + 1, making 1201.
        count += 4.0 * h * (in + h) + 4.0 * h + 2.0 * h; // weights, bias, initial hidden and cell state
    }
    return count + convolutionWeights (h, blueprint.outputChannels, 1, 1, true);
}

double convNetWeights (const NeuralBlueprint& blueprint)
{
    const double c = blueprint.convChannels;
    double count = 0.0;
    for (size_t i = 0; i < blueprint.convDilations.size(); ++i)
    {
        const double in = i == 0 ? 1.0 : c;
        count += convolutionWeights (in, c, 2, blueprint.convGroups, false);
        // The batch norm's 4c + 1 are the mean, variance, scale and shift per channel and one
        // epsilon per block, as ConvNetNetwork reads them. The norm's shift takes the place of the
        // plain bias, so the two never add up.
        count += blueprint.convBatchNorm ? 4.0 * c + 1.0 : c; // batch norm and its epsilon, or a bias
    }
    return count + convolutionWeights (c, blueprint.outputChannels, 1, 1, true);
}

double waveNetMultiplyAdds (const NeuralBlueprint& blueprint)
{
    // Grouped convolutions run as dense ones here.
    double count = 0.0;
    for (const auto& a : blueprint.layerArrays)
    {
        const double c = a.channels, b = a.bottleneck, condition = a.conditionSize;
        count += a.inputSize * c;
        for (const auto& layer : a.layers)
        {
            const double z = a.zRows (layer);
            // Group counts are left out on purpose of the dense kernels: a layer with 2 groups
            // costs as much here as one with 1, though it stores fewer weights.
            count += c * z * layer.kernelSize + condition * z + (a.layer1x1 ? b * c : 0.0)
                + (a.head1x1 ? b * a.head1x1Outputs : 0.0);
            // Films cost about what their weights count.
            count += filmWeights (a.convPreFilm, condition, c) + filmWeights (a.convPostFilm, condition, z)
                + filmWeights (a.mixinPreFilm, condition, condition) + filmWeights (a.mixinPostFilm, condition, z)
                + filmWeights (a.activationPreFilm, condition, z) + filmWeights (a.activationPostFilm, condition, b)
                + filmWeights (a.layer1x1PostFilm, condition, c)
                + filmWeights (a.head1x1PostFilm, condition, a.head1x1Outputs);
        }
        count += (double) a.headInputs() * a.headSize * a.headKernelSize;
    }
    forEachHeadConvolution (blueprint, [&] (int in, int out, int taps) { count += (double) in * out * taps; });
    // The condition model runs besides the main one, so its full cost is added, whatever its
    // architecture.
    for (const auto& condition : blueprint.conditionModel)
        count += multiplyAddsPerSample (condition);
    return count;
}
} // namespace

int WaveNetLayerArrayBlueprint::zRows (const WaveNetLayerBlueprint& layer) const noexcept
{
    // Gating needs a second set of rows beside the first, so a bottleneck of 8 gives 16.
    return layer.gating == GatingMode::none ? bottleneck : 2 * bottleneck;
}

int WaveNetLayerArrayBlueprint::headInputs() const noexcept { return head1x1 ? head1x1Outputs : bottleneck; }

long long WaveNetLayerArrayBlueprint::receptiveField() const noexcept
{
    // Counts the past frames needed, without the current one. Kernel 3 at dilations 1, 2 and 4
    // with a head kernel of 1 gives 2 + 4 + 8 = 14. Widening before the multiplication keeps a
    // large dilation from overflowing.
    long long samples = (long long) headDilation * (headKernelSize - 1);
    for (const auto& layer : layers)
        samples += (long long) layer.dilation * (layer.kernelSize - 1);
    return samples;
}

bool operator== (const WaveNetLayerBlueprint& a, const WaveNetLayerBlueprint& b)
{
    // The secondary activation counts only with gating, so two ungated layers that differ in it
    // alone are equal.
    return a.kernelSize == b.kernelSize && a.dilation == b.dilation && a.activation == b.activation
        && a.gating == b.gating && (a.gating == GatingMode::none || a.secondary == b.secondary);
}

bool operator== (const FilmBlueprint& a, const FilmBlueprint& b)
{
    // Two inactive films are equal whatever their shift and groups.
    return a.active == b.active && (! a.active || (a.shift == b.shift && a.groups == b.groups));
}

bool operator== (const WaveNetLayerArrayBlueprint& a, const WaveNetLayerArrayBlueprint& b)
{
    // Group counts and sizes of the optional 1x1s matter only when the 1x1 is on. A new field that
    // changes the result must be added here, or different arrays will compare as equal.
    return a.inputSize == b.inputSize && a.conditionSize == b.conditionSize && a.channels == b.channels
        && a.bottleneck == b.bottleneck && a.layers == b.layers && a.inputGroups == b.inputGroups
        && a.mixinGroups == b.mixinGroups && a.layer1x1 == b.layer1x1
        && (! a.layer1x1 || a.layer1x1Groups == b.layer1x1Groups) && a.head1x1 == b.head1x1
        && (! a.head1x1 || (a.head1x1Outputs == b.head1x1Outputs && a.head1x1Groups == b.head1x1Groups))
        && a.headSize == b.headSize && a.headKernelSize == b.headKernelSize && a.headDilation == b.headDilation
        && a.headBias == b.headBias && a.convPreFilm == b.convPreFilm && a.convPostFilm == b.convPostFilm
        && a.mixinPreFilm == b.mixinPreFilm && a.mixinPostFilm == b.mixinPostFilm
        && a.activationPreFilm == b.activationPreFilm && a.activationPostFilm == b.activationPostFilm
        && a.layer1x1PostFilm == b.layer1x1PostFilm && a.head1x1PostFilm == b.head1x1PostFilm
        && a.slimChannels == b.slimChannels;
}

bool operator== (const WaveNetHeadBlueprint& a, const WaveNetHeadBlueprint& b)
{
    // Without kernels there is no post head, so its other settings are ignored.
    return a.kernelSizes == b.kernelSizes
        && (a.kernelSizes.empty()
            || (a.channels == b.channels && a.outputs == b.outputs && a.activation == b.activation));
}

double expectedWeightCount (const NeuralBlueprint& blueprint)
{
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetWeights (blueprint);
        case NeuralArchitecture::lstm: return lstmWeights (blueprint);
        case NeuralArchitecture::convNet: return convNetWeights (blueprint);
        case NeuralArchitecture::linear: return blueprint.linearReceptiveField + (blueprint.linearBias ? 1.0 : 0.0);
        // The submodels' weights are counted by asking for each submodel on its own, not through
        // the container.
        case NeuralArchitecture::container: return 0.0;
    }
    return 0.0;
}

int outputCount (const NeuralBlueprint& blueprint)
{
    switch (blueprint.architecture)
    {
        // A post head, when present, decides the output count; otherwise the last array's head
        // does.
        case NeuralArchitecture::waveNet:
            if (! blueprint.postHead.kernelSizes.empty())
                return blueprint.postHead.outputs;
            return blueprint.layerArrays.empty() ? 1 : blueprint.layerArrays.back().headSize;
        case NeuralArchitecture::container:
            // The last submodel speaks for the container, here and in prewarmSamples.
            return blueprint.submodels.empty() ? 1 : outputCount (blueprint.submodels.back().model);
        default: return blueprint.outputChannels;
    }
}

// Gives the run-in a network needs before its output has settled. For the convolutional kinds this
// is the past they can see plus the current sample: a ConvNet with dilations 1, 2, 4 and 8 gives 1
// + 15 = 16. The sum is kept in long long so that long stacks cannot wrap.
int prewarmSamples (const NeuralBlueprint& blueprint)
{
    long long samples = 0;
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet:
            // The trainer's players count the sample being produced, unless a
            // condition model's own warm-up comes first.
            samples = blueprint.conditionModel.empty() ? 1 : prewarmSamples (blueprint.conditionModel.front());
            for (const auto& a : blueprint.layerArrays)
                samples += a.receptiveField();
            // The post head's kernels are undilated, so each adds only its length less one.
            for (int k : blueprint.postHead.kernelSizes)
                samples += k - 1;
            break;
        case NeuralArchitecture::convNet:
            samples = 1;
            for (int d : blueprint.convDilations)
                samples += d;
            break;
        // A recurrent state has no fixed reach, so half a second stands in for one: 24000 samples
        // at 48000 Hz. A rate of zero still gives 1.
        case NeuralArchitecture::lstm: samples = std::max (1, (int) (0.5 * blueprint.sampleRate)); break;
        // A Linear's silent state is its settled one.
        case NeuralArchitecture::linear: samples = 0; break;
        case NeuralArchitecture::container:
            samples = blueprint.submodels.empty() ? 0 : prewarmSamples (blueprint.submodels.back().model);
            break;
    }
    // Capped at one above the limit rather than at it: the value fits an int, and a caller can
    // still tell that the limit was exceeded.
    return (int) std::min<long long> (samples, NeuralLimits::maxPrewarmSamples + 1LL);
}

double multiplyAddsPerSample (const NeuralBlueprint& blueprint)
{
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetMultiplyAdds (blueprint);
        case NeuralArchitecture::lstm:
        {
            // Only matrix products are counted, not biases or the gate functions. One layer with H
            // = 16, one input and one output costs 16 + 4 * 16 * 17 = 1104.
            const double h = blueprint.lstmHiddenSize;
            double count = h * blueprint.outputChannels;
            for (int layer = 0; layer < blueprint.lstmLayers; ++layer)
                count += 4.0 * h * ((layer == 0 ? blueprint.lstmInputSize : h) + h);
            return count;
        }
        case NeuralArchitecture::convNet:
            return blueprint.convDilations.size() * 2.0 * blueprint.convChannels * blueprint.convChannels
                + (double) blueprint.convChannels * blueprint.outputChannels;
        case NeuralArchitecture::linear: return blueprint.linearReceptiveField;
        case NeuralArchitecture::container:
        {
            // The costliest submodel sets the figure, not the sum: costs of 100, 300 and 200 give
            // 300, and an empty container gives 0.
            double most = 0.0;
            for (const auto& s : blueprint.submodels)
                most = std::max (most, multiplyAddsPerSample (s.model));
            return most;
        }
    }
    return 0.0;
}

const char* architectureName (NeuralArchitecture a) noexcept
{
    switch (a)
    {
        case NeuralArchitecture::waveNet: return "WaveNet";
        case NeuralArchitecture::lstm: return "LSTM";
        case NeuralArchitecture::convNet: return "ConvNet";
        case NeuralArchitecture::linear: return "Linear";
        case NeuralArchitecture::container: return "SlimmableContainer";
    }
    // Reached only by a value outside the enumeration. The cases have no default, so compilers
    // that check switches can point out a kind added without a name.
    return "";
}

const char* activationName (ActivationKind kind) noexcept
{
    switch (kind)
    {
        case ActivationKind::tanh: return "Tanh";
        case ActivationKind::hardTanh: return "Hardtanh";
        case ActivationKind::fastTanh: return "Fasttanh";
        case ActivationKind::relu: return "ReLU";
        case ActivationKind::leakyRelu: return "LeakyReLU";
        case ActivationKind::pRelu: return "PReLU";
        case ActivationKind::sigmoid: return "Sigmoid";
        case ActivationKind::silu: return "SiLU";
        case ActivationKind::hardSwish: return "Hardswish";
        case ActivationKind::softsign: return "Softsign";
        case ActivationKind::leakyHardTanh: return "LeakyHardtanh";
    }
    return "";
}

} // namespace vrig
