// The cabinet stage on its own: both microphones at their default
// placements, and both with the longest kernel the builder produces.
// Also prints the time of one impulse build (synthesis, conditioning,
// kernel), which bounds how fast a dragged microphone is heard.
#include "bench/BenchTimer.h"
#include "cabinet/CabinetStage.h"
#include "cabinet/CabinetSynthesis.h"
#include "cabinet/ImpulseConditioning.h"
#include "engine/Xorshift.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

// The delay is passed in because it is worked out from both microphones' distances together, not
// from one slot.
std::vector<float> builtImpulse (const vrig::EngineSettings& s, int slot, double delay)
{
    return vrig::conditionImpulse (
        vrig::synthesizeCabinetImpulse (fs, s.cabModel, vrig::micSettingsFor (s, slot), delay), fs);
}

// Drives both slots with a 110 Hz sine at half scale. The settings made here only switch mic B on,
// so the caller's placements arrive through the impulses a and b alone.
vrig::bench::Figure runCabinet (const std::string& name, double seconds, std::vector<float> a, std::vector<float> b)
{
    vrig::EngineSettings s;
    s.micBOn = true;
    vrig::CabinetStage cabinet;
    cabinet.prepare (fs);
    cabinet.update (s);
    cabinet.installKernelNow (0, vrig::makeKernel (a));
    cabinet.installKernelNow (1, vrig::makeKernel (b));
    cabinet.reset();

    std::vector<float> in (block), out (block);
    // Kept outside the callback so the sine continues from block to block, warm-up included.
    double phase = 0.0;
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = 0.5f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 110.0 / fs;
        }
        cabinet.process (in.data(), out.data(), n);
    });
}

// Yields two figures: the build time goes through recordFigure and the running cost is returned.
// The last impulse built for timing is then reused as mic B's.
vrig::bench::StageBenchRegistration defaultBench ("cabinet, both mics, default placements", [] (double seconds) {
    const vrig::EngineSettings s;
    const auto delays = vrig::computeArrivalDelays (fs, s.micADist, s.micBDist, true, true);

    // The first build pays for fresh pages, later ones reuse freed memory.
    double ms[3] = {};
    std::vector<float> b;
    for (auto& t : ms)
    {
        const double start = vrig::bench::threadCpuSeconds();
        b = builtImpulse (s, 1, delays.micB);
        // Made only to be timed; runCabinet makes its own kernels from the impulses.
        auto kernel = vrig::makeKernel (b);
        t = (vrig::bench::threadCpuSeconds() - start) * 1e3;
    }
    vrig::bench::Figure build;
    build.name = "one impulse build, mic B, 48 kHz";
    // The first build is left out here and given in the note: times of 9, 6 and 5 ms would report
    // 5, with a first build of 9 ms.
    build.milliseconds = std::min (ms[1], ms[2]);
    build.note = "synthesis + conditioning + kernel; first build " + std::to_string ((int) std::lround (ms[0])) + " ms";
    vrig::bench::recordFigure (build);

    auto a = builtImpulse (s, 0, delays.micA);
    // The sizes must be read before the next statement moves the vectors away.
    const auto note = "kernels of " + std::to_string (a.size()) + " and " + std::to_string (b.size()) + " taps";
    auto figure = runCabinet ("cabinet, both mics, default placements", seconds, std::move (a), std::move (b));
    figure.note = note;
    return figure;
});

// Fills 24000 taps per microphone (0.5 s at 48 kHz) with pseudo-random values instead of
// synthesising them. One generator fills a and then b, so the two kernels differ, and the fixed
// seed gives the same taps on each run.
vrig::bench::StageBenchRegistration longestBench ("cabinet, both mics, 0.5 s kernels", [] (double seconds) {
    vrig::Xorshift32 rng (7);
    std::vector<float> a ((size_t) (0.5 * fs)), b (a.size());
    for (auto* v : { &a, &b })
        for (auto& x : *v)
            x = rng.nextUniform() - 0.5f;
    return runCabinet ("cabinet, both mics, 0.5 s kernels", seconds, std::move (a), std::move (b));
});
} // namespace
