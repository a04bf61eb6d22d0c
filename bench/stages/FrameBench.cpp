// The engine frame with its default settings, as the host drives it.
#include "bench/BenchTimer.h"
#include "engine/ToneEngine.h"

#include <cmath>
#include <vector>

namespace
{
vrig::bench::StageBenchRegistration frameBench ("engine frame, default settings", [] (double seconds) {
    constexpr double fs = 48000.0;
    constexpr int block = 128;
    vrig::ToneEngine engine (fs, block);
    std::vector<float> l (block), r (block);
    float* ch[] = { l.data(), r.data() };
    double phase = 0.0;
    return vrig::bench::measure ("engine frame, default settings", fs, block, seconds, [&] (int n) {
        for (int i = 0; i < n; ++i)
        {
            l[(size_t) i] = r[(size_t) i] = 0.5f * (float) std::sin (phase);
            phase += 2.0 * 3.14159265358979 * 110.0 / fs;
        }
        engine.process (ch, 2, n);
    });
});
} // namespace
