// Neural captures on their own, at 48 kHz in 128-sample blocks: the public
// trainer's four WaveNet sizes and its LSTM, with random weights standing in
// for a trained capture (the cost does not depend on the values). Each runs
// on the widest kernels this processor offers; the standard WaveNet also
// on the baseline kernels, for comparison.
#include "bench/BenchTimer.h"
#include "neural/NeuralNetwork.h"
#include "neural/TrainerLayouts.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

vrig::bench::Figure runCapture (const std::string& name, double seconds, vrig::NeuralBlueprint blueprint,
                                const vrig::NeuralKernels& kernels)
{
    vrig::fillRandomWeights (blueprint, 1);
    auto network = vrig::buildNeuralNetwork (blueprint, 1.0, kernels);
    network->prepare (block);
    std::vector<float> in (block), out (block);
    double phase = 0.0;
    auto figure = vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = 0.4f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 110.0 / fs;
        }
        network->process (in.data(), out.data(), n);
    });
    // The LSTM's cells run sample by sample in plain loops, not on the kernels.
    const std::string code = blueprint.architecture == vrig::NeuralArchitecture::lstm
        ? "plain loops"
        : std::string (kernels.name) + " kernels";
    figure.note = code + ", " + std::to_string (blueprint.weights.size()) + " weights";
    return figure;
}

using vrig::TrainerSize;

vrig::bench::StageBenchRegistration standardBench ("capture, WaveNet standard", [] (double seconds) {
    vrig::bench::recordFigure (runCapture ("capture, WaveNet standard, baseline", seconds,
                                           vrig::trainerWaveNet (TrainerSize::standard),
                                           vrig::baselineNeuralKernels()));
    return runCapture ("capture, WaveNet standard", seconds, vrig::trainerWaveNet (TrainerSize::standard),
                       vrig::widestNeuralKernels());
});

vrig::bench::StageBenchRegistration liteBench ("capture, WaveNet lite", [] (double seconds) {
    return runCapture ("capture, WaveNet lite", seconds, vrig::trainerWaveNet (TrainerSize::lite),
                       vrig::widestNeuralKernels());
});

vrig::bench::StageBenchRegistration featherBench ("capture, WaveNet feather", [] (double seconds) {
    return runCapture ("capture, WaveNet feather", seconds, vrig::trainerWaveNet (TrainerSize::feather),
                       vrig::widestNeuralKernels());
});

vrig::bench::StageBenchRegistration nanoBench ("capture, WaveNet nano", [] (double seconds) {
    return runCapture ("capture, WaveNet nano", seconds, vrig::trainerWaveNet (TrainerSize::nano),
                       vrig::widestNeuralKernels());
});

vrig::bench::StageBenchRegistration lstmBench ("capture, LSTM 1x24", [] (double seconds) {
    return runCapture ("capture, LSTM 1x24", seconds, vrig::trainerLstm (24), vrig::widestNeuralKernels());
});
} // namespace
