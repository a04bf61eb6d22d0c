// The amp head of every model inside the oversampler, as the frame runs it:
// upsample, amp head at four times the rate, downsample. Plus the decaying
// tail after a loud block, with and without denormals flushed.
#include "bench/BenchTimer.h"
#include "engine/AmpHead.h"
#include "engine/Oversampler.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

// The processor runs with denormals flushed to zero (and read as zero),
// so the per-model figures are taken the same way.
struct FlushDenormals
{
#if defined(__SSE__)
    unsigned saved = _mm_getcsr();
    FlushDenormals() { _mm_setcsr (saved | 0x8040); }
    ~FlushDenormals() { _mm_setcsr (saved); }
#endif
};

enum class Input
{
    loud,
    tail
};

vrig::bench::Figure measureAmp (int model, double seconds, Input input, bool flush)
{
    std::optional<FlushDenormals> flushing;
    if (flush)
        flushing.emplace();

    vrig::EngineSettings s;
    s.ampModel = model;
    s.ampGain = 7.0f;
    s.ampBright = true;
    vrig::AmpHead amp;
    vrig::Oversampler oversampler;
    amp.update (s);
    amp.prepare (4.0 * fs);

    // One second of a loud two-tone signal, made before the clock starts.
    std::vector<float> signal ((size_t) fs);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const double phase = 2.0 * 3.14159265358979 * 110.0 * (double) i / fs;
        signal[i] = (float) (0.8 * std::sin (phase) + 0.3 * std::sin (2.97 * phase));
    }

    std::vector<float> host (block), work (4 * block);
    size_t position = 0;
    long blocks = 0;
    std::string name = std::string ("amp head + x4, ") + vrig::ampModelName (model);
    if (input == Input::tail)
        name += flush ? ", tail" : ", tail, no flush";
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        // The tone throughout, or one loud block and silence after it.
        const bool loud = input == Input::loud || blocks++ == 0;
        for (int i = 0; i < n; ++i)
        {
            host[(size_t) i] = loud ? signal[position] : 0.0f;
            position = position + 1 == signal.size() ? 0 : position + 1;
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
        using vrig::bench::StageBenchRegistration;
        for (int model = 0; model < vrig::numAmpModels; ++model)
            StageBenchRegistration ("amp " + std::to_string (model), [model] (double seconds) {
                return measureAmp (model, seconds, Input::loud, true);
            });
        StageBenchRegistration ("amp tail", [] (double seconds) { return measureAmp (1, seconds, Input::tail, true); });
        StageBenchRegistration ("amp tail, no flush",
                                [] (double seconds) { return measureAmp (1, seconds, Input::tail, false); });
    }
} registrations;
} // namespace
