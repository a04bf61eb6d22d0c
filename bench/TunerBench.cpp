// One tuner detection at 48 kHz, on the message thread every third 16 ms
// tick: the difference function over the window and the lag range, through
// an FFT each way.
#include "bench/BenchTimer.h"
#include "editor/TunerAnalysis.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
vrig::bench::StageBenchRegistration tunerBench ("tuner detection, 48 kHz", [] (double seconds) {
    constexpr double fs = 48000.0;
    auto tap = std::make_unique<vrig::TapFifo>();
    vrig::TunerAnalysis tuner;

    // Fill the window with a low E, the longest period a guitar plays.
    std::vector<float> tick ((size_t) (0.016 * fs));
    double phase = 0.0;
    for (int t = 0; t < 30; ++t)
    {
        for (auto& v : tick)
        {
            v = 0.3f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 82.41 / fs;
        }
        tap->push (tick.data(), (int) tick.size());
        tuner.tunerUpdate (*tap, fs);
    }

    // As many detections as a tenth of the audio time allows, at least 20.
    const double budget = std::max (0.2, 0.1 * seconds);
    int runs = 0;
    bool valid = true;
    const double start = vrig::bench::threadCpuSeconds();
    double elapsed = 0.0;
    while (runs < 20 || elapsed < budget)
    {
        valid = tuner.detectPitch().valid && valid;
        ++runs;
        elapsed = vrig::bench::threadCpuSeconds() - start;
    }

    const int window = tuner.windowLength();
    const int lags = std::min ((int) (tuner.analysisRate() / 26.0), window - 1);
    vrig::bench::Figure f;
    f.name = "tuner detection, 48 kHz";
    f.milliseconds = elapsed * 1000.0 / runs;
    f.note = "window " + std::to_string (window) + ", lags up to " + std::to_string (lags)
        + (valid ? "" : ", NO PITCH FOUND");
    return f;
});
} // namespace
