// Neural captures as the rig plays them (the capture model: calibration
// around the network), at 48 kHz in 128-sample blocks: every architecture
// and layout the trainer makes, and the format's other features, with
// random weights standing in for a trained capture (the cost does not
// depend on the values). Each runs on the widest kernels this processor
// offers; the trainer's standard WaveNet and A2 also on the baseline ones.
#include "bench/BenchTimer.h"
#include "neural/CaptureModel.h"
#include "neural/CaptureSizes.h"
#include "neural/TrainerLayouts.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

using vrig::NeuralBlueprint;

// Builds one capture and times it on a steady sine. The blueprint is taken by value, so filling in
// weights leaves the caller's copy alone. Weights must be filled before the network is built from
// them, and the model prepared before its first block. `size` picks the network in a container:
// 1.0 the full one, 0.0 the small one.
vrig::bench::Figure runCapture (const std::string& name, double seconds, NeuralBlueprint blueprint,
                                const vrig::NeuralKernels& kernels, double size = 1.0)
{
    vrig::fillRandomWeights (blueprint, 1);
    vrig::CaptureModel model (vrig::buildNeuralNetwork (blueprint, size, kernels), fs, 1.0f, 1.0f);
    model.prepare (fs, block);
    std::vector<float> in (block), out (block);
    // Kept outside the callback so the sine runs on across blocks: a 110 Hz period is about 436
    // samples, some 3.4 blocks, and restarting it each time would put a jump at every block edge.
    double phase = 0.0;
    auto figure = vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = 0.4f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 110.0 / fs;
        }
        model.process (in.data(), out.data(), n);
    });
    // Weights and multiply-adds are counted on the blueprint at the size played, so the small A2
    // is not listed with the figures of its whole container.
    const auto plays = vrig::blueprintAtSize (blueprint, size);
    figure.note = std::string (kernels.name) + " kernels, " + std::to_string (plays.weights.size()) + " weights, "
        + std::to_string ((long long) vrig::multiplyAddsPerSample (plays)) + " multiply-adds per sample";
    return figure;
}

// Makes `condition` feed the layers of `main`. Each layer array's condition size has to equal the
// number of outputs the condition network gives, so it is derived from that network: 3 with
// smallCondition(). Both blueprints are copies, and runCapture fills the weights afterwards, once
// the sizes are settled.
NeuralBlueprint withConditionModel (NeuralBlueprint main, NeuralBlueprint condition)
{
    for (auto& a : main.layerArrays)
        a.conditionSize = vrig::outputCount (condition);
    main.conditionModel = { condition };
    return main;
}

// A2 with every layer modulated after its activation by the input.
NeuralBlueprint modulatedA2()
{
    auto b = vrig::trainerA2 (8);
    b.layerArrays[0].activationPostFilm = { true, true, 1 };
    return b;
}

NeuralBlueprint convNet()
{
    NeuralBlueprint b;
    b.architecture = vrig::NeuralArchitecture::convNet;
    b.convChannels = 16;
    // Ten layers with the dilation doubling from 1 to 512, the 10 in the figure's name "16x10";
    // the 16 is the channel count.
    b.convDilations = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    b.convBatchNorm = true;
    return b;
}

// `taps` is the length of the filter in samples: 512 taps reach back about 10.7 ms at 48 kHz.
NeuralBlueprint linear (int taps)
{
    NeuralBlueprint b;
    b.architecture = vrig::NeuralArchitecture::linear;
    b.linearReceptiveField = taps;
    b.linearBias = true;
    return b;
}

// The condition model of the format's example: a small WaveNet of three outputs.
NeuralBlueprint smallCondition()
{
    auto b = vrig::trainerWaveNet (vrig::TrainerSize::nano);
    // withConditionModel reads this width back through outputCount, so the main network's
    // condition size follows when it changes.
    b.layerArrays[1].headSize = 3;
    return b;
}

using vrig::TrainerSize;
using vrig::bench::StageBenchRegistration;

// The benchmarks below read this when they run, not when they register, so it is set by then;
// being at namespace scope, it needs no capture in their lambdas.
const auto& widest = vrig::widestNeuralKernels();

StageBenchRegistration standardBench ("capture, WaveNet standard (A1)", [] (double seconds) {
    // The baseline run is recorded on the side because a stage returns one figure only; it is
    // listed ahead of the returned one. Both runs get the full `seconds`, so this stage processes
    // twice the audio of a single-figure one.
    vrig::bench::recordFigure (runCapture ("capture, WaveNet standard (A1), baseline", seconds,
                                           vrig::trainerWaveNet (TrainerSize::standard),
                                           vrig::baselineNeuralKernels()));
    return runCapture ("capture, WaveNet standard (A1)", seconds, vrig::trainerWaveNet (TrainerSize::standard), widest);
});

StageBenchRegistration liteBench ("capture, WaveNet lite", [] (double seconds) {
    return runCapture ("capture, WaveNet lite", seconds, vrig::trainerWaveNet (TrainerSize::lite), widest);
});

StageBenchRegistration featherBench ("capture, WaveNet feather", [] (double seconds) {
    return runCapture ("capture, WaveNet feather", seconds, vrig::trainerWaveNet (TrainerSize::feather), widest);
});

StageBenchRegistration nanoBench ("capture, WaveNet nano", [] (double seconds) {
    return runCapture ("capture, WaveNet nano", seconds, vrig::trainerWaveNet (TrainerSize::nano), widest);
});

StageBenchRegistration a2Bench ("capture, A2 full", [] (double seconds) {
    vrig::bench::recordFigure (
        runCapture ("capture, A2 full, baseline", seconds, vrig::trainerA2Container(), vrig::baselineNeuralKernels()));
    // The size is left at its default of 1.0, which plays the container's full network.
    return runCapture ("capture, A2 full", seconds, vrig::trainerA2Container(), widest);
});

StageBenchRegistration a2SmallBench ("capture, A2 small", [] (double seconds) {
    // Same container as the full benchmark, but size 0.0 plays its small network, on the widest
    // kernels only.
    return runCapture ("capture, A2 small", seconds, vrig::trainerA2Container(), widest, 0.0);
});

StageBenchRegistration lstmBench ("capture, LSTM 1x24", [] (double seconds) {
    return runCapture ("capture, LSTM 1x24", seconds, vrig::trainerLstm (24), widest);
});

StageBenchRegistration convNetBench ("capture, ConvNet 16x10", [] (double seconds) {
    return runCapture ("capture, ConvNet 16x10", seconds, convNet(), widest);
});

StageBenchRegistration linearBench ("capture, Linear 512 taps", [] (double seconds) {
    return runCapture ("capture, Linear 512 taps", seconds, linear (512), widest);
});

// The time covers both networks, the main A2 and the small WaveNet that conditions it, so it
// compares with a plain A2 to show what conditioning adds.
StageBenchRegistration conditionBench ("capture, A2 with a condition model", [] (double seconds) {
    return runCapture ("capture, A2 with a condition model", seconds,
                       withConditionModel (vrig::trainerA2 (8), smallCondition()), widest);
});

StageBenchRegistration filmBench ("capture, A2 modulated (FiLM)", [] (double seconds) {
    return runCapture ("capture, A2 modulated (FiLM)", seconds, modulatedA2(), widest);
});
} // namespace
