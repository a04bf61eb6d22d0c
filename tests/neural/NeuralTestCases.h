/*
 * Builds small blueprints, fills them with repeatable random weights, and measures how far a
 * network's output lies from the reference's. The builders set the shape and leave weights for
 * later, because the number of weights follows from the shape; featureCases, container and
 * slimmable fill them once the shape is final. A test then passes one blueprint and one testInput
 * signal to both runNetwork and runReference, and compares the two outputs with relativeRms.
 * Random seeds are fixed throughout, so a failing case can be run again unchanged.
 */
#pragma once
// Random-weight captures for every feature of the format, and the helpers
// that run them through the networks and through the plain reference.
#include "neural/CaptureSizes.h"
#include "neural/NeuralNetwork.h"
#include "neural/TrainerLayouts.h"
#include "tests/neural/ReferenceNetworks.h"

#include <cmath>
#include <random>
#include <string>

namespace vrig::test
{

// The layer count changes how many weights are needed, so fill the weights after this call, not
// before.
inline NeuralBlueprint lstm (int layers, int hidden)
{
    auto blueprint = trainerLstm (hidden);
    blueprint.lstmLayers = layers;
    return blueprint;
}

// Leaves the weights empty. With batchNorm set, random weights alone will not do: run
// makeBatchNormsUsable after filling them.
inline NeuralBlueprint convNet (int channels, std::vector<int> dilations, bool batchNorm, NeuralActivation activation)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::convNet;
    blueprint.convChannels = channels;
    blueprint.convDilations = std::move (dilations);
    blueprint.convBatchNorm = batchNorm;
    blueprint.convActivation = activation;
    return blueprint;
}

// Needs one weight per tap and one more for the bias: 10 taps with a bias take 11.
inline NeuralBlueprint linear (int taps, bool bias)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::linear;
    blueprint.linearReceptiveField = taps;
    blueprint.linearBias = bias;
    return blueprint;
}

// Works on its own copy and returns it, so a shared blueprint can be varied inside an initializer
// list. The change must take its argument by reference, or its edits are lost.
template <typename Change>
NeuralBlueprint with (NeuralBlueprint blueprint, Change change)
{
    change (blueprint);
    return blueprint;
}

// A container of the given submodels with random weights, each chosen for
// the sizes below its maximum.
inline NeuralBlueprint container (std::vector<std::pair<double, NeuralBlueprint>> parts)
{
    NeuralBlueprint c;
    c.architecture = NeuralArchitecture::container;
    for (auto& [maxSize, model] : parts)
        c.submodels.push_back ({ maxSize, model });
    // Done after the submodels are in place, on the container as a whole, so one seed settles the
    // weights of them all.
    fillRandomWeights (c, 31);
    return c;
}

// A slimmable WaveNet of two arrays slimmed together: a bottleneck, gated
// layers and a modulation whose rows are sliced too.
inline NeuralBlueprint slimmable()
{
    // The arrays have to fit together: the first one's 6 channels are the second one's input size,
    // and its head size of 4 matches the second one's 4 channels.
    auto b = waveNetOf ({ uniformLayerArray (1, 6, 4, { 1, 2, 4 }, 3, ActivationKind::tanh, GatingMode::gated),
                          uniformLayerArray (6, 4, 1, { 8, 1 }, 2, ActivationKind::relu, GatingMode::none, true) });
    b.layerArrays[0].bottleneck = 3;
    // A list of sizes must rise and end at the array's full channel count, here 6 and, below, 4.
    // The two lists differ in length, so the arrays do not change size at the same steps.
    b.layerArrays[0].slimChannels = { 2, 4, 6 };
    b.layerArrays[1].slimChannels = { 1, 4 };
    b.layerArrays[1].activationPostFilm = { true, true, 1 };
    fillRandomWeights (b, 12);
    return b;
}

// A batch norm's running variances must be positive: makes every block's
// variances (the second run of channel values) and epsilon so.
inline void makeBatchNormsUsable (NeuralBlueprint& bn)
{
    // Walks the weights in stored order. For 4 channels and two blocks, the first block's
    // variances sit at 12 to 15 and its epsilon at 24; the second's sit at 61 to 64 and 73. The
    // walk ends at 74, and the head's 4 + 1 weights make up the 79 in total.
    size_t at = 0;
    const size_t c = (size_t) bn.convChannels;
    for (size_t b = 0; b < bn.convDilations.size(); ++b)
    {
        // Skips the convolution: 2 taps for each pair of input and output channels, and no biases.
        // The first block reads a single input, later ones all c channels.
        at += c * (b == 0 ? 1 : c) * 2;
        // Derives each variance from the mean stored c places earlier, so it still differs by
        // channel but is at least 0.5, which keeps the normalisation's square root real and its
        // divisor away from zero.
        for (size_t i = 0; i < c; ++i)
            bn.weights[at + c + i] = 0.5f + std::fabs (bn.weights[at + i]);
        // Steps over four runs of c values, the variances being the second, to reach the block's
        // single epsilon.
        at += 4 * c;
        bn.weights[at++] = 1.0e-5f;
    }
}

// The name ends up in the GoogleTest test name, so it must be unique and made of letters and
// digits.
struct NeuralCase
{
    std::string name;
    NeuralBlueprint blueprint;
};

// One slope serves for the whole layer, as in the leaky ReLU cases; a per-channel PReLU needs
// exactly as many slopes as there are channels.
inline NeuralActivation activationWith (ActivationKind kind, std::vector<float> slopes)
{
    NeuralActivation a { kind };
    a.slopes = std::move (slopes);
    return a;
}

// Every feature of the format, each in a small random-weight capture.
inline std::vector<NeuralCase> featureCases()
{
    using K = ActivationKind;
    using G = GatingMode;
    // Most cases start from this pair of arrays. It looks back (3 - 1) * (1 + 2 + 4) = 14 samples
    // and then (2 - 1) * (8 + 1) = 9, so it stays cheap for the slow reference. Widths of 5 and 3
    // leave a remainder for a kernel that works in fours.
    auto small = [] (NeuralActivation a, G gating = G::none) {
        return waveNetOf ({ uniformLayerArray (1, 5, 3, { 1, 2, 4 }, 3, a, gating),
                            uniformLayerArray (5, 3, 1, { 8, 1 }, 2, a, gating, true) });
    };
    // The two limits and the two slopes all differ in size, so mixing up the lower and upper side
    // would change the output.
    NeuralActivation leakyHardTanh { K::leakyHardTanh };
    leakyHardTanh.minValue = -0.3f;
    leakyHardTanh.maxValue = 0.4f;
    leakyHardTanh.minSlope = 0.1f;
    leakyHardTanh.maxSlope = 0.05f;

    // A condition model of three outputs, and layers that take them.
    auto conditioned = [] (NeuralBlueprint condition, int channels) {
        auto b = waveNetOf ({ uniformLayerArray (1, 4, 2, { 1, 3 }, 3, K::tanh),
                              uniformLayerArray (4, 2, 1, { 2 }, 2, K::tanh, G::none, true) });
        // The condition size of each array must equal the number of outputs of the condition
        // model, so the caller passes both to match.
        for (auto& a : b.layerArrays)
            a.conditionSize = channels;
        b.conditionModel = { std::move (condition) };
        return b;
    };
    // A WaveNet's output count is the head size of its last array, here 3; the LSTM and the Linear
    // set outputChannels instead.
    auto conditionWaveNet = waveNetOf ({ uniformLayerArray (1, 3, 3, { 1, 2 }, 3, K::tanh, G::none, true) });
    auto conditionLstm = with (lstm (1, 4), [] (auto& b) { b.outputChannels = 3; });
    auto conditionLinear = with (linear (5, true), [] (auto& b) { b.outputChannels = 3; });

    // Every modulation at once, over a condition of two channels, with groups.
    auto allFilms = conditioned (with (linear (3, false), [] (auto& b) { b.outputChannels = 2; }), 2);
    for (auto& a : allFilms.layerArrays)
    {
        // The modulation after the head 1x1 is refused on an array without one. Giving it as many
        // outputs as the bottleneck leaves the head's width as it was.
        a.head1x1 = true;
        a.head1x1Outputs = a.bottleneck;
        // The three values are active, shift and groups. Convolution-post is the one without a
        // shift, so scaling alone is covered too. Two groups divide the 2 condition channels as
        // well as the arrays' 4 and 2 channels.
        for (auto* f : { &a.convPreFilm, &a.convPostFilm, &a.mixinPreFilm, &a.mixinPostFilm, &a.activationPreFilm,
                         &a.activationPostFilm, &a.layer1x1PostFilm, &a.head1x1PostFilm })
            *f = { true, f != &a.convPostFilm, 2 };
        for (auto& layer : a.layers)
            layer.gating = G::blended;
    }

    std::vector<NeuralCase> cases {
        { "WaveNetNano", trainerWaveNet (TrainerSize::nano) },
        { "WaveNetFeather", trainerWaveNet (TrainerSize::feather) },
        { "WaveNetA2Small", trainerA2 (3) },
        { "WaveNetOneArray", waveNetOf ({ uniformLayerArray (1, 5, 1, { 1, 3, 9 }, 3, K::tanh, G::none, true) }) },
        { "ActivationTanh", small (K::tanh) },
        { "ActivationHardtanh", small (K::hardTanh) },
        { "ActivationFasttanh", small (K::fastTanh) },
        { "ActivationReLU", small (K::relu) },
        { "ActivationLeakyReLUWithSlope", small (activationWith (K::leakyRelu, { 0.2f })) },
        { "ActivationPReLUPerChannel",
          waveNetOf ({ uniformLayerArray (1, 4, 1, { 1, 2, 4 }, 3,
                                          activationWith (K::pRelu, { 0.1f, 0.3f, -0.2f, 0.05f }), G::none, true) }) },
        { "ActivationSigmoid", small (K::sigmoid) },
        { "ActivationSiLU", small (K::silu) },
        { "ActivationHardswish", small (K::hardSwish) },
        { "ActivationSoftsign", small (K::softsign) },
        { "ActivationLeakyHardtanh", small (leakyHardTanh) },
        { "GatedClassic", small (K::tanh, G::gated) },
        { "GatedBySoftsign",
          with (small (K::relu, G::gated),
                [] (auto& b) {
                    for (auto& a : b.layerArrays)
                        for (auto& l : a.layers)
                            l.secondary = K::softsign;
                }) },
        { "Blended", small (K::tanh, G::blended) },
        { "BlendedByLeakyHardtanh",
          with (small (K::silu, G::blended),
                [&] (auto& b) {
                    // Changes the first array alone; the second keeps the default secondary
                    // activation, so one network mixes both.
                    for (auto& l : b.layerArrays[0].layers)
                        l.secondary = leakyHardTanh;
                }) },
        { "GatingModesPerLayer",
          with (small (K::tanh),
                [] (auto& b) {
                    // Layer 0 stays ungated, so the three modes follow one another within a single
                    // array.
                    b.layerArrays[0].layers[1].gating = G::gated;
                    b.layerArrays[0].layers[2].gating = G::blended;
                    b.layerArrays[0].layers[2].activation = K::hardSwish;
                }) },
        { "ActivationsPerLayer",
          with (small (K::tanh),
                [] (auto& b) {
                    b.layerArrays[0].layers[0].activation = K::relu;
                    b.layerArrays[0].layers[1].activation = K::softsign;
                }) },
        { "KernelSizesPerLayer",
          with (small (K::tanh),
                [] (auto& b) {
                    // With dilations of 1, 2 and 4 the layers now look back 4, 0 and 8 samples. A
                    // kernel of 1 needs no history at all, whatever its dilation.
                    b.layerArrays[0].layers[0].kernelSize = 5;
                    b.layerArrays[0].layers[1].kernelSize = 1;
                    b.layerArrays[1].layers[0].kernelSize = 4;
                }) },
        { "GroupedConvolutions",
          with (waveNetOf ({ uniformLayerArray (1, 6, 1, { 1, 2, 5 }, 3, K::tanh, G::gated, true) }),
                [] (auto& b) {
                    // Both group counts must divide the 6 channels: 3 groups take 2 channels each,
                    // and 2 groups take 3.
                    b.layerArrays[0].inputGroups = 3;
                    b.layerArrays[0].layer1x1Groups = 2;
                }) },
        { "DepthwiseConvolutions",
          with (waveNetOf ({ uniformLayerArray (1, 4, 1, { 1, 2 }, 3, K::tanh, G::none, true) }),
                [] (auto& b) {
                    // As many groups as channels: each channel is filtered alone, with 4 * 3 = 12
                    // convolution weights per layer instead of 48.
                    b.layerArrays[0].inputGroups = 4;
                    b.layerArrays[0].layer1x1Groups = 4;
                }) },
        { "GroupedMixin",
          with (conditioned (conditionWaveNet, 3),
                [] (auto& b) {
                    // The 3 mixin groups must divide both the 3 condition channels and the width
                    // they are mixed into, hence 6 instead of 4. The second array's input size has
                    // to follow.
                    b.layerArrays[0].bottleneck = b.layerArrays[0].channels = 6;
                    b.layerArrays[0].mixinGroups = 3;
                    b.layerArrays[1].inputSize = 6;
                }) },
        { "NoLayer1x1", with (small (K::tanh), [] (auto& b) { b.layerArrays[0].layer1x1 = false; }) },
        { "Head1x1",
          with (small (K::tanh, G::gated),
                [] (auto& b) {
                    b.layerArrays[1].head1x1 = true;
                    b.layerArrays[1].head1x1Outputs = 3;
                    b.layerArrays[1].head1x1Groups = 1;
                    // The first array's head output joins the second's head, so it has to match
                    // the 3 outputs of that head 1x1 and not the bottleneck of 2 set below.
                    b.layerArrays[0].headSize = 3;
                    b.layerArrays[1].channels = 3;
                    b.layerArrays[1].bottleneck = 2;
                    b.layerArrays[0].head1x1 = true;
                    b.layerArrays[0].head1x1Outputs = 3;
                }) },
        { "Bottleneck", with (small (K::tanh), [] (auto& b) { b.layerArrays[0].bottleneck = 2; }) },
        { "HeadKernelAndDilation",
          with (small (K::tanh),
                [] (auto& b) {
                    // A head of kernel 3 and dilation 2 has a memory of its own, (3 - 1) * 2 = 4
                    // samples, on top of that of the layers.
                    b.layerArrays[0].headKernelSize = 3;
                    b.layerArrays[0].headDilation = 2;
                    b.layerArrays[1].headKernelSize = 5;
                }) },
        { "PostHead",
          with (small (K::tanh),
                [] (auto& b) {
                    // Two outputs from the last array are refused on a plain WaveNet; here they
                    // feed the post head, which brings them back to one.
                    b.layerArrays[1].headSize = 2;
                    b.postHead.channels = 3;
                    b.postHead.outputs = 1;
                    b.postHead.kernelSizes = { 2, 1, 3 };
                    b.postHead.activation = K::silu;
                }) },
        { "ConditionWaveNet", conditioned (conditionWaveNet, 3) },
        { "ConditionLstm", conditioned (conditionLstm, 3) },
        { "ConditionLinear", conditioned (conditionLinear, 3) },
        { "AllModulations", allFilms },
        { "LstmOneLayer", lstm (1, 12) },
        { "LstmStacked", lstm (3, 5) },
        { "ConvNet", convNet (8, { 1, 2, 4, 8, 16, 32 }, false, K::tanh) },
        { "ConvNetBatchNorm", convNet (6, { 1, 2, 4, 8, 16 }, true, K::tanh) },
        { "ConvNetLeaky", convNet (4, { 1, 3 }, false, activationWith (K::leakyRelu, { 0.3f })) },
        { "LinearWithBias", linear (37, true) },
        { "LinearPlain", linear (8, false) },
    };
    // One modulation at a time, each with a shift.
    const char* filmNames[] = { "ConvPre",       "ConvPost",       "MixinPre",     "MixinPost",
                                "ActivationPre", "ActivationPost", "Layer1x1Post", "Head1x1Post" };
    for (int f = 0; f < 8; ++f)
    {
        // The modulation after the layer 1x1 (index 6) is tried on blended layers, the other seven
        // on ungated ones.
        auto b = small (K::tanh, f == 6 ? G::blended : G::none);
        for (auto& a : b.layerArrays)
        {
            // In the same order as filmNames: f picks both the modulation and its name, so a
            // change to one list must be made in the other.
            FilmBlueprint* films[] = { &a.convPreFilm,      &a.convPostFilm,      &a.mixinPreFilm,
                                       &a.mixinPostFilm,    &a.activationPreFilm, &a.activationPostFilm,
                                       &a.layer1x1PostFilm, &a.head1x1PostFilm };
            films[f]->active = true;
            // On for index 7 alone, as that modulation has nothing to act on without a head 1x1.
            a.head1x1 = f == 7;
            a.head1x1Outputs = a.bottleneck;
        }
        cases.push_back ({ std::string ("Film") + filmNames[f], b });
    }
    // Seeds follow the position in the list: the first case gets 17, the next 18. Inserting a case
    // therefore gives new weights to those after it, so new ones disturb least at the end.
    uint32_t seed = 17;
    for (auto& c : cases)
    {
        // Comes after the last change of shape, and before the batch norm repair, which rewrites
        // some of these weights.
        fillRandomWeights (c.blueprint, seed++);
        if (c.blueprint.convBatchNorm)
            makeBatchNormsUsable (c.blueprint);
    }
    return cases;
}

// Builds the whole list for each call. An unknown name is not reported: it returns a default
// blueprint, so a misspelling shows up later, in the caller.
inline NeuralBlueprint featureCase (const std::string& name)
{
    for (auto& c : featureCases())
        if (c.name == name)
            return c.blueprint;
    return {};
}

inline Signal testInput (size_t n)
{
    // A decaying chord with some noise: every layer sees a varied signal.
    std::mt19937 random (5);
    // The noise is drawn once per sample from a fixed seed, so a shorter signal is the beginning
    // of a longer one. The peak stays below 0.6 * 1.5 + 0.05 = 0.95.
    std::uniform_real_distribution<double> noise (-0.05, 0.05);
    Signal x (n);
    for (size_t i = 0; i < n; ++i)
    {
        const double t = (double) i / 48000.0;
        x[i] = 0.6 * std::exp (-2.0 * t)
                * (std::sin (2.0 * 3.14159265358979323846 * 110 * t)
                   + 0.5 * std::sin (2.0 * 3.14159265358979323846 * 247 * t))
            + noise (random);
    }
    return x;
}

// The network's output over the input after its warm-up, fed in blocks of
// varying length.
inline std::vector<float> runNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& kernels, const Signal& x,
                                      double size = 1.0)
{
    auto network = buildNeuralNetwork (blueprint, size, kernels);
    // Blocks below run up to 300 samples, so many exceed this size and process is tested on both
    // sides of it.
    network->prepare (128);
    std::vector<float> in (x.begin(), x.end()), out (x.size());
    std::mt19937 random (11);
    std::uniform_int_distribution<int> blockLength (1, 300);
    for (size_t start = 0; start < x.size();)
    {
        // At least 1, so the loop moves on, and cut to what remains, so the last block ends
        // exactly at the end of the signal.
        const int n = (int) std::min<size_t> ((size_t) blockLength (random), x.size() - start);
        network->process (in.data() + start, out.data() + start, n);
        start += (size_t) n;
    }
    return out;
}

// The reference over the same input with the warm-up's silence in front.
inline Signal runReference (const NeuralBlueprint& blueprint, const Signal& x, double size = 1.0)
{
    // The warm-up length is taken from the blueprint at the requested size, as a smaller model may
    // need a different one; referenceForward gets the original blueprint and picks the size
    // itself.
    Signal padded ((size_t) prewarmSamples (blueprintAtSize (blueprint, size)), 0.0);
    padded.insert (padded.end(), x.begin(), x.end());
    const auto y = referenceForward (blueprint, padded, size);
    // Drops the answer to the silence: the last x.size() samples line up with the network's output
    // sample by sample.
    return Signal (y.end() - (long) x.size(), y.end());
}

inline double rms (const Signal& x)
{
    double power = 0.0;
    for (double v : x)
        power += v * v;
    // An empty signal would give 0 / 0, so callers check the length first.
    return std::sqrt (power / (double) x.size());
}

// The reference sets the length, so the fast output must be at least as long, and the reference
// must not be silent. Both sums run over the same samples, so their count cancels and is never
// divided out.
inline double relativeRms (const std::vector<float>& fast, const Signal& reference)
{
    double error = 0.0, power = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        error += (fast[i] - reference[i]) * (fast[i] - reference[i]);
        power += reference[i] * reference[i];
    }
    return std::sqrt (error / power);
}

} // namespace vrig::test
