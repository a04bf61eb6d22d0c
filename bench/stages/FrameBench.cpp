// The engine frame with its default settings, as the host drives it.
#include "bench/BenchTimer.h"
#include "engine/SampleGuard.h"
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

// What the frame spends keeping bad samples out and blown-up output in: the
// guarded mono sum of a stereo input and the finiteness check of the stereo
// output, per host block, over a second of prepared signal.
vrig::bench::StageBenchRegistration guardBench ("input guard and output check", [] (double seconds) {
    constexpr double fs = 48000.0;
    constexpr int block = 128;
    constexpr size_t length = 375 * block; // one second
    std::vector<float> l (length), r (length), mono (block);
    for (size_t i = 0; i < length; ++i)
    {
        l[i] = 0.5f * (float) std::sin (2.0 * 3.14159265358979 * 110.0 * (double) i / fs);
        r[i] = 0.5f * l[i];
    }
    size_t position = 0;
    bool finite = true;
    auto figure = vrig::bench::measure ("input guard and output check", fs, block, seconds, [&] (int n) {
        vrig::guardedMonoInput (l.data() + position, r.data() + position, mono.data(), n);
        finite = vrig::allFinite (l.data() + position, r.data() + position, n) && finite;
        position = (position + (size_t) block) % length;
    });
    if (! finite)
        figure.note = "REPORTED A NON-FINITE SAMPLE";
    return figure;
});
} // namespace
