/*
 * Holds the fast networks to the slow reference ones and checks the blueprint rules they depend
 * on. captureCases lists blueprints filled with random weights, and the comparison, allocation and
 * reset tests draw on that list. For a comparison the same input takes two paths: runFast prewarms
 * the network and feeds it uneven blocks, while runReference puts silence in front and cuts it off
 * again, and relativeRms then measures how far the outputs differ. The random seeds are fixed, so
 * a failure can be repeated.
 */
#include "neural/NeuralNetwork.h"
#include "neural/TrainerLayouts.h"
#include "support/AllocationGuard.h"
#include "tests/neural/ReferenceNetworks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace vrig
{
namespace
{
WaveNetLayerArrayBlueprint arrayOf (int input, int channels, int head, std::vector<int> dilations, int kernel = 3,
                                    NeuralActivation activation = NeuralActivation::tanh, bool gated = false,
                                    bool headBias = false)
{
    WaveNetLayerArrayBlueprint a;
    a.inputSize = input;
    a.channels = channels;
    a.headSize = head;
    a.kernelSize = kernel;
    a.dilations = std::move (dilations);
    a.activation = activation;
    a.gated = gated;
    a.headBias = headBias;
    return a;
}

NeuralBlueprint waveNet (std::vector<WaveNetLayerArrayBlueprint> arrays)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::waveNet;
    blueprint.layerArrays = std::move (arrays);
    return blueprint;
}

NeuralBlueprint lstm (int layers, int hidden)
{
    // Fields not set here keep the trainer's values. Weights have to be filled after the layer
    // count is changed, since their number depends on it.
    auto blueprint = trainerLstm (hidden);
    blueprint.lstmLayers = layers;
    return blueprint;
}

NeuralBlueprint convNet (int channels, std::vector<int> dilations, bool batchNorm, NeuralActivation activation)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::convNet;
    blueprint.convChannels = channels;
    blueprint.convDilations = std::move (dilations);
    blueprint.convBatchNorm = batchNorm;
    blueprint.convActivation = activation;
    return blueprint;
}

NeuralBlueprint linear (int taps, bool bias)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::linear;
    blueprint.linearReceptiveField = taps;
    blueprint.linearBias = bias;
    return blueprint;
}

struct Case
{
    std::string name;
    NeuralBlueprint blueprint;
};

std::vector<Case> captureCases()
{
    using A = NeuralActivation;
    // This case must stay tenth in the list, because the code after the list reaches it as
    // cases[9] to make its variances positive.
    auto batchNormed = convNet (6, { 1, 2, 4, 8, 16 }, true, A::tanh);
    // In a chain of arrays, each inputSize is the channel count of the array before, and each
    // channel count is the headSize before, because the head sum is passed on as it stands: 7
    // channels with head 3 are followed by input 7 and 3 channels. The last head has size 1.
    std::vector<Case> cases {
        { "WaveNetNano", trainerWaveNet (TrainerSize::nano) },
        { "WaveNetFeather", trainerWaveNet (TrainerSize::feather) },
        { "WaveNetOneArray", waveNet ({ arrayOf (1, 5, 1, { 1, 3, 9 }, 3, A::tanh, false, true) }) },
        { "WaveNetGated",
          waveNet ({ arrayOf (1, 7, 3, { 1, 2, 4, 8 }, 3, A::tanh, true),
                     arrayOf (7, 3, 1, { 16, 1, 2 }, 2, A::tanh, true, true) }) },
        { "WaveNetOtherActivations",
          waveNet ({ arrayOf (1, 9, 4, { 1, 4 }, 4, A::relu), arrayOf (9, 4, 2, { 2, 5 }, 3, A::hardTanh),
                     arrayOf (4, 2, 1, { 3 }, 3, A::sigmoid, false, true) }) },
        { "WaveNetSiluLeaky",
          waveNet (
              { arrayOf (1, 13, 2, { 1, 2 }, 3, A::silu), arrayOf (13, 2, 1, { 7 }, 1, A::leakyRelu, false, true) }) },
        { "LstmOneLayer", lstm (1, 12) },
        { "LstmStacked", lstm (3, 5) },
        { "ConvNet", convNet (8, { 1, 2, 4, 8, 16, 32 }, false, A::tanh) },
        { "ConvNetBatchNorm", batchNormed },
        { "LinearWithBias", linear (37, true) },
        { "LinearPlain", linear (8, false) },
    };
    uint32_t seed = 17;
    for (auto& c : cases)
        fillRandomWeights (c.blueprint, seed++);
    // A batch norm's running variances must be positive: make every
    // block's variances (the second run of channel values) and epsilon so.
    auto& bn = cases[9].blueprint;
    size_t at = 0;
    for (size_t b = 0; b < bn.convDilations.size(); ++b)
    {
        // A block holds two taps of convolution weights without a bias, then six each of means,
        // variances, weights and shifts, then epsilon. The first block has one input, so its
        // convolution takes 6 * 1 * 2 = 12 values: the means are at 12 to 17, the variances at 18
        // to 23 and epsilon at 36. Later blocks have six inputs and so 72 convolution values.
        at += (size_t) bn.convChannels * (b == 0 ? 1 : bn.convChannels) * 2;
        for (int i = 0; i < bn.convChannels; ++i)
            bn.weights[at + (size_t) bn.convChannels + (size_t) i] = 0.5f + std::fabs (bn.weights[at + (size_t) i]);
        at += 4 * (size_t) bn.convChannels;
        bn.weights[at++] = 1.0e-5f;
    }
    return cases;
}

test::Signal testInput (size_t n)
{
    // A decaying chord with some noise: every layer sees a varied signal.
    std::mt19937 random (5);
    std::uniform_real_distribution<double> noise (-0.05, 0.05);
    test::Signal x (n);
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

// The fast network's output over the input, after its prewarm, fed in
// blocks of varying length.
std::vector<float> runFast (const NeuralBlueprint& blueprint, const NeuralKernels& kernels, const test::Signal& x)
{
    auto network = buildNeuralNetwork (blueprint, kernels);
    // Prepared for 128 samples but given blocks of up to 300, so lengths beyond the prepared size
    // and state carried across block edges are both tried.
    network->prepare (128);
    network->prewarm();
    std::vector<float> in (x.begin(), x.end()), out (x.size());
    std::mt19937 random (11);
    std::uniform_int_distribution<int> blockLength (1, 300);
    for (size_t start = 0; start < x.size();)
    {
        const int n = (int) std::min<size_t> ((size_t) blockLength (random), x.size() - start);
        network->process (in.data() + start, out.data() + start, n);
        start += (size_t) n;
    }
    return out;
}

// The reference over the same input with its prewarm's silence in front.
test::Signal runReference (const NeuralBlueprint& blueprint, const test::Signal& x)
{
    test::Signal padded ((size_t) prewarmSamples (blueprint), 0.0);
    padded.insert (padded.end(), x.begin(), x.end());
    auto y = test::referenceForward (blueprint, padded);
    // The reference gives an empty signal when weights are left over. That is passed on as an
    // empty result, so callers must check the size before comparing.
    if (y.size() != padded.size())
        return {};
    return test::Signal (y.end() - (long) x.size(), y.end());
}

// The error is taken relative to the reference's own level, so one limit suits quiet and loud
// networks. A silent reference would divide by zero, which is why the test over all cases checks
// the level first. Both signals must have the same length.
double relativeRms (const std::vector<float>& fast, const test::Signal& reference)
{
    double error = 0.0, power = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        error += (fast[i] - reference[i]) * (fast[i] - reference[i]);
        power += reference[i] * reference[i];
    }
    return std::sqrt (error / power);
}

class NeuralExactness : public ::testing::TestWithParam<Case>
{};

TEST_P (NeuralExactness, MatchesThePlainReferenceOnEveryKernelVariant)
{
    const auto& blueprint = GetParam().blueprint;
    ASSERT_EQ (describeBlueprintProblem (blueprint), "");
    const auto x = testInput (5000);
    const auto reference = runReference (blueprint, x);
    ASSERT_EQ (reference.size(), x.size()) << "the reference did not use the weights exactly";

    double power = 0.0;
    for (double v : reference)
        power += v * v;
    ASSERT_GT (std::sqrt (power / (double) x.size()), 1.0e-3) << "the reference is too quiet to compare";

    // Both kernel sets are compared with the same reference run and the same limit, so a failure
    // names the set it came from. The limit of 1e-4 is 80 dB below the signal, which leaves room
    // for float rounding.
    for (const auto* kernels : { &baselineNeuralKernels(), &widestNeuralKernels() })
    {
        const auto fast = runFast (blueprint, *kernels, x);
        const double error = relativeRms (fast, reference);
        char text[32];
        std::snprintf (text, sizeof (text), "%.3g", error);
        RecordProperty (std::string ("relative_rms_") + kernels->name, text);
        EXPECT_LT (error, 1.0e-4) << kernels->name;
    }
}

// The case name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P (Architectures, NeuralExactness, ::testing::ValuesIn (captureCases()),
                          [] (const auto& param) { return param.param.name; });

TEST (NeuralNetwork, StandardWaveNetMatchesTheReference)
{
    // The trainer's largest size, on a shorter signal: its reference is slow.
    auto blueprint = trainerWaveNet (TrainerSize::standard);
    fillRandomWeights (blueprint, 3);
    const auto x = testInput (1500);
    const auto reference = runReference (blueprint, x);
    ASSERT_EQ (reference.size(), x.size());
    EXPECT_LT (relativeRms (runFast (blueprint, widestNeuralKernels(), x), reference), 1.0e-4);
}

TEST (NeuralNetwork, ProcessAllocatesNothing)
{
    for (auto& c : captureCases())
    {
        auto network = buildNeuralNetwork (c.blueprint);
        network->prepare (64);
        std::vector<float> buffer (1000, 0.25f);
        // The guard starts after building and preparing, which may allocate. Prewarm and reset are
        // inside it too, and 1000 samples go through in one call, in place, on a network prepared
        // for 64.
        const test::AllocationGuard guard;
        network->prewarm();
        network->process (buffer.data(), buffer.data(), (int) buffer.size());
        network->reset();
        EXPECT_EQ (guard.heapCalls(), 0) << c.name;
    }
}

TEST (NeuralNetwork, ResetReturnsToTheBuiltState)
{
    for (auto& c : captureCases())
    {
        auto network = buildNeuralNetwork (c.blueprint);
        network->prepare (100);
        const auto x = testInput (700);
        std::vector<float> in (x.begin(), x.end()), first (x.size()), second (x.size());
        // There is no prewarm, so the first run starts from the state as built. Reset must bring
        // back exactly that, including the starting states an LSTM reads from its weights, or the
        // two outputs would differ.
        network->process (in.data(), first.data(), (int) in.size());
        network->reset();
        network->process (in.data(), second.data(), (int) in.size());
        EXPECT_EQ (first, second) << c.name;
    }
}

TEST (NeuralNetwork, TrainerLayoutsAreNamed)
{
    EXPECT_EQ (describeLayout (trainerWaveNet (TrainerSize::standard)), "WaveNet standard");
    EXPECT_EQ (describeLayout (trainerWaveNet (TrainerSize::nano)), "WaveNet nano");
    auto custom = trainerWaveNet (TrainerSize::lite);
    // One gated array is enough to make the layout differ from the trainer's, so only the
    // architecture is named.
    custom.layerArrays[0].gated = true;
    EXPECT_EQ (describeLayout (custom), "WaveNet");
    EXPECT_EQ (describeLayout (trainerLstm()), "LSTM");
}

TEST (NeuralBlueprint, WeightCountsFollowTheLayout)
{
    // The expected sums are written in file order. The LSTM has four groups of 24 rows by 1 + 24
    // inputs, their biases, the starting hidden and cell states, and the head's weights and bias,
    // 2569 in all. In the ConvNet each block has two taps per input, and batch norm replaces the 4
    // biases with 4 * 4 + 1 = 17 values, which takes the total from 53 to 79.
    struct Count
    {
        NeuralBlueprint blueprint;
        double weights;
    };
    // Standard WaveNet: 13802 weights as the trainer exports it.
    const Count counts[] = {
        { trainerWaveNet (TrainerSize::standard), 13802 },
        { trainerLstm (24), 4 * 24 * 25 + 4 * 24 + 2 * 24 + 24 + 1 },
        { convNet (4, { 1, 2 }, false, NeuralActivation::tanh), (4 * 2 + 4) + (4 * 4 * 2 + 4) + 4 + 1 },
        { convNet (4, { 1, 2 }, true, NeuralActivation::tanh), (4 * 2 + 17) + (4 * 4 * 2 + 17) + 4 + 1 },
        { linear (10, true), 11 },
    };
    for (const auto& c : counts)
        EXPECT_EQ (expectedWeightCount (c.blueprint), c.weights) << architectureName (c.blueprint.architecture);
}

TEST (NeuralBlueprint, BadSizesAndWeightsAreRefusedWithAReason)
{
    auto base = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (base, 1);
    ASSERT_EQ (describeBlueprintProblem (base), "");

    struct Bad
    {
        const char* what;
        std::function<void (NeuralBlueprint&)> damage;
        const char* expected;
    };
    // Each damage is done to a fresh copy of a valid blueprint, so one fault is tried at a time.
    // Some of them also change how many weights are needed, yet the text looked for is the fault's
    // own: a billion channels must be refused as a size, not just as a wrong weight count.
    const Bad cases[] = {
        { "one weight short", [] (auto& s) { s.weights.pop_back(); }, "weights where its layout needs" },
        { "one weight extra", [] (auto& s) { s.weights.push_back (0.0f); }, "weights where its layout needs" },
        { "NaN weight", [] (auto& s) { s.weights[3] = std::nanf (""); }, "not finite" },
        { "infinite weight", [] (auto& s) { s.weights[5] = INFINITY; }, "not finite" },
        { "zero rate", [] (auto& s) { s.sampleRate = 0.0; }, "sample rate (0 Hz)" },
        { "10 MHz", [] (auto& s) { s.sampleRate = 1.0e7; }, "sample rate (10000000 Hz)" },
        { "billion channels", [] (auto& s) { s.layerArrays[0].channels = 1000000000; }, "size outside" },
        { "mismatched arrays", [] (auto& s) { s.layerArrays[1].inputSize = 3; }, "inputs where" },
        { "no layers", [] (auto& s) { s.layerArrays[0].dilations.clear(); }, "layers" },
        { "stereo condition", [] (auto& s) { s.layerArrays[0].conditionSize = 2; }, "condition size" },
        { "huge dilation", [] (auto& s) { s.layerArrays[0].dilations[0] = 1 << 30; }, "dilation outside" },
    };
    for (const auto& c : cases)
    {
        auto blueprint = base;
        c.damage (blueprint);
        EXPECT_NE (describeBlueprintProblem (blueprint).find (c.expected), std::string::npos)
            << c.what << ": " << describeBlueprintProblem (blueprint);
    }

    // Many plausible layers: the count is checked before anything is built.
    auto wide = trainerLstm (256);
    // A layer past the first has 4 * 256 * 512 = 524288 matrix weights, so 256 layers need about
    // 134 million in all.
    wide.lstmLayers = 256;
    EXPECT_NE (describeBlueprintProblem (wide, false).find ("too large"), std::string::npos);
}

} // namespace
} // namespace vrig
