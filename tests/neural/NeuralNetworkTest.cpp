/*
 * Checks the fast neural networks against a slow double-input reference, and checks the rules that
 * decide which blueprints may be built. The first tests build a network from a blueprint, run a
 * fixed signal through it and compare the result by relative RMS, once per kernel set where both
 * matter. The next ones look at how a built network behaves: no heap use while playing, and a
 * reset that brings back the state left by prepare. The rest build no network: they read the
 * layout name, weight count, cost or refusal message that a blueprint gives.
 */
#include "neural/NeuralNetwork.h"
#include "neural/TrainerLayouts.h"
#include "support/AllocationGuard.h"
#include "tests/neural/NeuralTestCases.h"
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
using test::activationWith;
using test::NeuralCase;

// Empty because each test gets its data through GetParam: one named blueprint with its weights
// already filled.
class NeuralExactness : public ::testing::TestWithParam<NeuralCase>
{};

TEST_P (NeuralExactness, MatchesThePlainReferenceOnEveryKernelVariant)
{
    const auto& blueprint = GetParam().blueprint;
    // An ASSERT, so a malformed blueprint stops here with its reason as the failure text, before
    // the reference or a network reads its weights.
    ASSERT_EQ (describeBlueprintProblem (blueprint), "");
    const auto x = test::testInput (3000);
    const auto reference = test::runReference (blueprint, x);
    ASSERT_EQ (reference.size(), x.size());
    // The relative error divides by the reference's power, so a near-silent reference would turn
    // harmless rounding into a large error, and a silent one into a division by zero.
    ASSERT_GT (test::rms (reference), 1.0e-3) << "the reference is too quiet to compare";

    for (const auto* kernels : { &baselineNeuralKernels(), &widestNeuralKernels() })
    {
        // The limit of 1e-4 is an error 80 dB below the reference. It covers float arithmetic in
        // the network, whose input is also rounded from the double signal the reference reads.
        const double error = test::relativeRms (test::runNetwork (blueprint, *kernels, x), reference);
        char text[32];
        std::snprintf (text, sizeof (text), "%.3g", error);
        // The kernel name is part of the key, so the second pass of the loop does not overwrite
        // the figure of the first.
        RecordProperty (std::string ("relative_rms_") + kernels->name, text);
        EXPECT_LT (error, 1.0e-4) << kernels->name;
    }
}

// GoogleTest needs unique, alphanumeric names here, which is why the feature cases are named in
// one CamelCase word.
INSTANTIATE_TEST_SUITE_P (Features, NeuralExactness, ::testing::ValuesIn (test::featureCases()),
                          [] (const auto& param) { return param.param.name; });

TEST (NeuralNetwork, TheWidestKernelsAgreeWithTheBaselineToFloatRounding)
{
    // The vector variants differ only in how they round (fused multiply-adds).
    const auto x = test::testInput (2000);
    auto cases = test::featureCases();
    // Taken by value: elements of a braced list are const, and the weights have to be written into
    // the blueprint.
    for (auto blueprint : { trainerWaveNet (TrainerSize::standard), trainerA2 (8) })
    {
        fillRandomWeights (blueprint, 5);
        cases.push_back ({ describeLayout (blueprint), blueprint });
    }
    for (const auto& c : cases)
    {
        const auto baseline = test::runNetwork (c.blueprint, baselineNeuralKernels(), x);
        const auto widest = test::runNetwork (c.blueprint, widestNeuralKernels(), x);
        // The baseline output stands in as the reference, widened to double to fit the parameter.
        // The limit is 50 times tighter than against the real reference, at about 17 float
        // epsilons (2.0e-6 / 1.19e-7).
        EXPECT_LT (test::relativeRms (widest, test::Signal (baseline.begin(), baseline.end())), 2.0e-6) << c.name;
    }
}

TEST (NeuralNetwork, TheTrainersLargestLayoutsMatchTheReference)
{
    // On a shorter signal: their references are slow.
    for (auto blueprint : { trainerWaveNet (TrainerSize::standard), trainerA2 (8) })
    {
        fillRandomWeights (blueprint, 3);
        const auto x = test::testInput (1200);
        const auto reference = test::runReference (blueprint, x);
        EXPECT_LT (test::relativeRms (test::runNetwork (blueprint, widestNeuralKernels(), x), reference), 1.0e-4)
            << describeLayout (blueprint);
    }
}

TEST (NeuralNetwork, ProcessAndResetAllocateNothing)
{
    for (auto& c : test::featureCases())
    {
        auto network = buildNeuralNetwork (c.blueprint);
        // Far smaller than the 1000 samples passed below, so process must cope with a call longer
        // than the prepared size without allocating for it: 1000 is 15 blocks of 64 and 40 more.
        network->prepare (64);
        std::vector<float> buffer (1000, 0.25f);
        // Created after the build, prepare and the buffer, whose allocations are allowed, so that
        // the count covers process and reset alone.
        const test::AllocationGuard guard;
        network->process (buffer.data(), buffer.data(), (int) buffer.size());
        network->reset();
        EXPECT_EQ (guard.heapCalls(), 0) << c.name;
    }
}

TEST (NeuralNetwork, ResetReturnsToTheSettledStateOfTheWarmUp)
{
    for (auto& c : test::featureCases())
    {
        auto network = buildNeuralNetwork (c.blueprint);
        // The first run starts from the state that prepare leaves, so that is the state reset has
        // to restore.
        network->prepare (100);
        const auto x = test::testInput (700);
        std::vector<float> in (x.begin(), x.end()), first (x.size()), second (x.size()), noise (300);
        network->process (in.data(), first.data(), (int) in.size());
        std::mt19937 random (2);
        std::uniform_real_distribution<float> level (-1.0f, 1.0f);
        for (auto& v : noise)
            v = level (random);
        // Full-scale noise fills the network's memories with values unlike the settled ones;
        // anything reset forgot to restore would then show in the second run.
        network->process (noise.data(), noise.data(), (int) noise.size());
        network->reset();
        network->process (in.data(), second.data(), (int) in.size());
        // Compared bit for bit, with no tolerance: both runs use the same kernels, the same input
        // and one call of the same length.
        EXPECT_EQ (first, second) << c.name;
    }
}

TEST (NeuralNetwork, TrainerLayoutsAreNamed)
{
    EXPECT_EQ (describeLayout (trainerWaveNet (TrainerSize::standard)), "WaveNet standard");
    EXPECT_EQ (describeLayout (trainerWaveNet (TrainerSize::nano)), "WaveNet nano");
    EXPECT_EQ (describeLayout (trainerA2 (8)), "WaveNet A2");
    EXPECT_EQ (describeLayout (trainerA2Container()), "WaveNet A2, 2 sizes");
    auto custom = trainerWaveNet (TrainerSize::lite);
    // One layer that departs from the trainer's layout is enough to lose the size in the name.
    custom.layerArrays[0].layers[0].gating = GatingMode::gated;
    EXPECT_EQ (describeLayout (custom), "WaveNet");
    EXPECT_EQ (describeLayout (trainerLstm()), "LSTM");
}

TEST (NeuralBlueprint, WeightCountsFollowTheLayout)
{
    struct Count
    {
        NeuralBlueprint blueprint;
        // A double holds whole numbers of this size exactly, so the comparison below needs no
        // tolerance.
        double weights;
    };
    auto grouped = waveNetOf ({ uniformLayerArray (1, 4, 1, { 1, 2 }) });
    grouped.layerArrays[0].inputGroups = 2;    // 4 x 4 x 3 / 2 + 4 per layer
    grouped.layerArrays[0].layer1x1Groups = 4; // 4 + 4 per layer
    // Kernels of 2 taps: the first block reads one input (4 * 2 + 4 biases = 12), the second four
    // (4 * 4 * 2 + 4 = 36), and the head adds 4 + 1, for 53. With batch norm the 4 biases give way
    // to four runs of 4 values and an epsilon, 17 per block, for 79.
    auto conv = test::convNet (4, { 1, 2 }, false, ActivationKind::tanh);
    auto stereoLstm = trainerLstm (24);
    // Each output has its own 24 weights and a bias, so the head grows from 25 to 2 * 25 while the
    // recurrent part stays the same.
    stereoLstm.outputChannels = 2;
    // The trainer's exports: 13 802 weights for the standard WaveNet, 12 146 for A2.
    const Count counts[] = {
        { trainerWaveNet (TrainerSize::standard), 13802 },
        { trainerA2 (8), 12146 },
        { trainerA2 (3), 1871 },
        { grouped, 4 + 2 * (24 + 4 + 4 + 8) + 4 + 1 },
        { trainerLstm (24), 4 * 24 * 25 + 4 * 24 + 2 * 24 + 24 + 1 },
        { stereoLstm, 4 * 24 * 25 + 4 * 24 + 2 * 24 + 2 * 25 },
        { conv, (4 * 2 + 4) + (4 * 4 * 2 + 4) + 4 + 1 },
        { test::convNet (4, { 1, 2 }, true, ActivationKind::tanh), (4 * 2 + 17) + (4 * 4 * 2 + 17) + 4 + 1 },
        { test::linear (10, true), 11 },
    };
    for (const auto& c : counts)
        EXPECT_EQ (expectedWeightCount (c.blueprint), c.weights) << describeLayout (c.blueprint);
}

TEST (NeuralBlueprint, BadSizesAndWeightsAreRefusedWithAReason)
{
    auto base = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (base, 1);
    // The undamaged blueprint must pass, or a refusal below could come from the base rather than
    // from the damage.
    ASSERT_EQ (describeBlueprintProblem (base), "");

    struct Bad
    {
        const char* what;
        // Edits the blueprint in place; the expected text is a fragment to look for in the
        // message, not the whole of it.
        std::function<void (NeuralBlueprint&)> damage;
        const char* expected;
    };
    // The reference return type matters: a plain auto return would copy the array, and the damage
    // would be done to the copy.
    const auto first = [] (NeuralBlueprint& b) -> WaveNetLayerArrayBlueprint& { return b.layerArrays[0]; };
    const Bad cases[] = {
        { "one weight short", [] (auto& s) { s.weights.pop_back(); }, "weights where its layout needs" },
        { "one weight extra", [] (auto& s) { s.weights.push_back (0.0f); }, "weights where its layout needs" },
        { "NaN weight", [] (auto& s) { s.weights[3] = std::nanf (""); }, "not finite" },
        { "infinite weight", [] (auto& s) { s.weights[5] = INFINITY; }, "not finite" },
        { "zero rate", [] (auto& s) { s.sampleRate = 0.0; }, "sample rate (0 Hz)" },
        { "10 MHz", [] (auto& s) { s.sampleRate = 1.0e7; }, "sample rate (10000000 Hz)" },
        { "1e300 Hz", [] (auto& s) { s.sampleRate = 1.0e300; }, "sample rate (1e+300 Hz)" },
        { "billion channels", [&] (auto& s) { first (s).channels = 1000000000; }, "size outside" },
        { "mismatched arrays", [] (auto& s) { s.layerArrays[1].inputSize = 3; }, "inputs where" },
        { "no layers", [&] (auto& s) { first (s).layers.clear(); }, "layers" },
        { "stereo condition", [&] (auto& s) { first (s).conditionSize = 2; }, "condition of 2 channels" },
        { "huge dilation", [&] (auto& s) { first (s).layers[0].dilation = 1 << 30; }, "dilation outside" },
        { "groups that do not divide", [&] (auto& s) { first (s).inputGroups = 3; }, "3 groups" },
        { "a bottleneck without a 1x1",
          [&] (auto& s) {
              // The array has 4 channels, and without the 1x1 nothing widens the 2 bottleneck
              // channels back to 4.
              first (s).layer1x1 = false;
              first (s).bottleneck = 2;
          },
          "bottleneck of 2" },
        { "a modulated 1x1 it lacks", [&] (auto& s) { first (s).head1x1PostFilm.active = true; },
          "head 1x1 it does not have" },
        { "PReLU slopes for other channels",
          [&] (auto& s) {
              first (s).layers[0].activation = ActivationKind::pRelu;
              first (s).layers[0].activation.slopes = { 0.1f, 0.2f, 0.3f };
          },
          "PReLU of 3 slopes for 4 channels" },
        { "two outputs", [] (auto& s) { s.layerArrays[1].headSize = 2; }, "2 outputs" },
        { "unsorted slim channels",
          [&] (auto& s) {
              // Ends at the full 4 channels, as it should, but dips from 2 to 1 on the way.
              first (s).slimChannels = { 2, 1, 4 };
          },
          "do not rise" },
        { "slim channels short of the full size",
          [&] (auto& s) {
              first (s).slimChannels = { 1, 2 };
          },
          "at most 2" },
        { "per-channel slopes that slimming would leave behind",
          [&] (auto& s) {
              // A valid list this time. The four slopes suit the full 4 channels, so the fault
              // appears just at the slim size of 2, and the message has to name that size. It
              // counts arrays from 1.
              first (s).slimChannels = { 2, 4 };
              for (auto& l : first (s).layers)
                  l.activation = activationWith (ActivationKind::pRelu, { 0.1f, 0.2f, 0.3f, 0.4f });
          },
          "at 2 channels its layer array 1 has a PReLU of 4 slopes for 2 channels" },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case keeps one damage from adding to the next.
        auto blueprint = base;
        c.damage (blueprint);
        const auto problem = describeBlueprintProblem (blueprint);
        // Some edits, such as removing the layers, also change how many weights the layout needs.
        // The message must still contain the phrase for the damage itself.
        EXPECT_NE (problem.find (c.expected), std::string::npos) << c.what << ": " << problem;
    }

    // Many plausible layers: the count is checked before anything is built.
    auto wide = trainerLstm (256);
    // Each layer after the first takes 256 inputs and 256 states, so 4 * 256 * 512 = 524 288
    // weights, or some 134 million over 256 layers.
    wide.lstmLayers = 256;
    EXPECT_NE (describeBlueprintProblem (wide, false).find ("too large"), std::string::npos);
}

TEST (NeuralBlueprint, CaptureCostsAreBoundedWithRoomForTheTrainersLargest)
{
    // Every layout the trainer makes, even at 96 kHz, is far inside the bounds.
    for (auto blueprint : { trainerWaveNet (TrainerSize::standard), trainerA2 (8), trainerLstm (32) })
    {
        blueprint.sampleRate = 96000.0;
        EXPECT_EQ (describeBlueprintProblem (blueprint, false), "") << describeLayout (blueprint);
        // Eight times the cost at 48 kHz must fit, which still leaves a factor of four at 96 kHz.
        const double perSecond = multiplyAddsPerSample (blueprint) * 48000.0;
        EXPECT_LT (perSecond * 8.0, NeuralLimits::maxMultiplyAddsPerSecond) << describeLayout (blueprint);
        EXPECT_LT (multiplyAddsPerSample (blueprint) * prewarmSamples (blueprint) * 8.0,
                   NeuralLimits::maxWarmUpMultiplyAdds)
            << describeLayout (blueprint);
    }
    struct Costly
    {
        const char* what;
        NeuralBlueprint blueprint;
        const char* expected;
    };
    // With kernels of 3, a layer costs about 128 * 128 * 3 + 128 * 128 = 65 536 multiply-adds per
    // sample. Twelve of them at 48 kHz make some 3.8e10 per second.
    auto wideWaveNet = waveNetOf ({ uniformLayerArray (1, 128, 1, std::vector<int> (12, 1)) });
    // A receptive field of 786 432 samples, 16 s at 48 kHz, each costing little.
    auto longWaveNet = waveNetOf ({ uniformLayerArray (1, 16, 1, std::vector<int> (12, 1 << 16), 2) });
    // The two kinds of refusal are separate: the first two cases cost too much for each sample
    // played, the last too much over the silence run through it beforehand.
    const Costly cases[] = {
        { "a Linear of 2^20 taps", test::linear (1 << 20, false), "too costly to play" },
        { "a wide WaveNet", wideWaveNet, "too costly to play" },
        { "a WaveNet of a long memory", longWaveNet, "warm-up is too costly" },
    };
    for (const auto& c : cases)
    {
        const auto problem = describeBlueprintProblem (c.blueprint, false);
        EXPECT_NE (problem.find (c.expected), std::string::npos) << c.what << ": " << problem;
    }
}

} // namespace
} // namespace vrig
