// What Capture Size costs with A2 (the trainer's container of a small and a
// full WaveNet) at 48 kHz in 128-sample blocks: a load prepares both sizes,
// against the full one alone, and playing while the size changes every
// 100 ms, so that a 40 ms cross-fade of both networks runs 40 % of the time.
#include "bench/BenchTimer.h"
#include "neural/CaptureModel.h"
#include "neural/CaptureSizePlan.h"
#include "neural/TrainerLayouts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

vrig::NeuralBlueprint a2()
{
    auto b = vrig::trainerA2Container();
    vrig::fillRandomWeights (b, 1);
    return b;
}

std::unique_ptr<vrig::CaptureModel> load (const vrig::NeuralBlueprint& blueprint, const vrig::CaptureSizePlan& plan)
{
    auto model = std::make_unique<vrig::CaptureModel> (vrig::buildPlannedNetworks (blueprint, plan), plan.breakpoints,
                                                       fs, 1.0f, 1.0f);
    model->prepare (fs, block);
    return model;
}

// The best CPU time of a few loads, the way the loader builds and warms up.
vrig::bench::Figure loadFigure (const std::string& name, const vrig::NeuralBlueprint& blueprint,
                                const vrig::CaptureSizePlan& plan)
{
    double best = 1.0e9;
    for (int run = 0; run < 5; ++run)
    {
        const double start = vrig::bench::threadCpuSeconds();
        auto model = load (blueprint, plan);
        best = std::min (best, vrig::bench::threadCpuSeconds() - start);
    }
    vrig::bench::Figure figure;
    figure.name = name;
    figure.milliseconds = best * 1e3;
    figure.note = "build and warm-up of " + std::to_string (plan.count()) + " network(s), best of 5";
    return figure;
}

vrig::bench::StageBenchRegistration sizeBench ("capture, A2 changing size every 100 ms", [] (double seconds) {
    const auto blueprint = a2();
    const auto plan = vrig::planCaptureSizes (blueprint);
    vrig::bench::recordFigure (loadFigure ("capture, A2 load, full size alone", blueprint, { {}, { 1.0 } }));
    vrig::bench::recordFigure (loadFigure ("capture, A2 load, both sizes", blueprint, plan));

    auto model = load (blueprint, plan);
    std::vector<float> in (block), out (block);
    double phase = 0.0;
    long long done = 0;
    auto figure = vrig::bench::measure ("capture, A2 changing size every 100 ms", fs, block, seconds, [&] (int n) {
        const bool small = (done / (long long) (0.1 * fs)) % 2 == 1;
        model->followSize (small ? 0.0 : 1.0, true);
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = 0.4f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 110.0 / fs;
        }
        model->process (in.data(), out.data(), n);
        done += n;
    });
    figure.note = "full and small in turn, each change a 40 ms cross-fade of both";
    return figure;
});
} // namespace
