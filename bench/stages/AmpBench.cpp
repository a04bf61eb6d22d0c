// The amp head of every model inside the oversampler, as the frame runs it:
// upsample, amp head at four times the rate, downsample.
#include "bench/BenchTimer.h"
#include "engine/AmpHead.h"
#include "engine/Oversampler.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

vrig::bench::Figure measureAmp (int model, double seconds, bool silenceAfterLoud)
{
    vrig::EngineSettings s;
    s.ampModel = model;
    s.ampGain = 7.0f;
    s.ampBright = true;
    vrig::AmpHead amp;
    vrig::Oversampler oversampler;
    amp.update (s);
    amp.prepare (4.0 * fs);

    std::vector<float> host (block), work (4 * block);
    double phase = 0.0;
    long blocks = 0;
    const std::string name = std::string ("amp head + x4, ") + (silenceAfterLoud ? "tail, " : "") + vrig::ampModelName (model);
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        // A loud chord-like tone, or one loud block followed by silence.
        const bool loud = ! silenceAfterLoud || blocks++ == 0;
        for (int i = 0; i < n; ++i)
        {
            host[(size_t) i] = loud ? (float) (0.8 * std::sin (phase) + 0.3 * std::sin (2.97 * phase)) : 0.0f;
            phase += 2.0 * 3.14159265358979 * 110.0 / fs;
        }
        oversampler.upsample (host.data(), work.data(), n);
        amp.process (work.data(), 4 * n);
        oversampler.downsample (work.data(), host.data(), n);
    });
}

struct Registrations
{
    Registrations()
    {
        for (int model = 0; model < vrig::numAmpModels; ++model)
            vrig::bench::StageBenchRegistration (std::string ("amp ") + std::to_string (model),
                                                 [model] (double seconds) { return measureAmp (model, seconds, false); });
        vrig::bench::StageBenchRegistration ("amp tail", [] (double seconds) { return measureAmp (1, seconds, true); });
    }
} registrations;
} // namespace
