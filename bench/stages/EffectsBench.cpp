// The stereo effects one by one, at their default settings (the delay also
// in its tape character, the modulation in each mode).
#include "bench/BenchTimer.h"
#include "effects/DelayStage.h"
#include "effects/DoublerStage.h"
#include "effects/ModulationStage.h"
#include "effects/ReverbStage.h"
#include "engine/ToneEngine.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;

// One second of a 110 Hz guitar-level tone, made once so the timing holds
// only the stage itself.
struct TestTone
{
    // Both channels share one read position, so they stay in step across blocks.
    std::vector<float> left, right;
    size_t position = 0;

    // Each channel holds 48000 samples, one second at fs. The left tone fits exactly 110 cycles
    // into that, so looping it makes no jump; the right runs 1% faster and a little quieter, so
    // the two channels are not copies of each other.
    TestTone() : left ((size_t) fs), right ((size_t) fs)
    {
        for (size_t i = 0; i < left.size(); ++i)
        {
            const double phase = 2.0 * 3.14159265358979 * 110.0 * (double) i / fs;
            left[i] = 0.5f * (float) std::sin (phase);
            right[i] = 0.4f * (float) std::sin (1.01 * phase);
        }
    }

    // The position carries over between calls, so successive blocks join up into one continuous
    // tone, and it returns to 0 after the last sample. l and r must have room for n samples.
    void fill (float* l, float* r, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            l[i] = left[position];
            r[i] = right[position];
            position = position + 1 == left.size() ? 0 : position + 1;
        }
    }
};

template <typename Stage>
vrig::bench::Figure benchStage (const std::string& name, double seconds,
                                const std::function<void (vrig::EngineSettings&)>& configure)
{
    vrig::EngineSettings settings;
    configure (settings);
    Stage stage;
    stage.prepare (fs);
    // The stage learns its rate before it sees the settings, and both are done before the timing
    // starts.
    stage.update (settings);
    stage.reset();
    // These hold one block, so n may not exceed 128.
    std::vector<float> l (block), r (block);
    TestTone tone;
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        tone.fill (l.data(), r.data(), n);
        // The stage overwrites l and r in place, so they are refilled before each call; the
        // prepared tone itself stays untouched.
        stage.process (l.data(), r.data(), n);
    });
}

template <typename Stage>
void registerStage (const std::string& name, std::function<void (vrig::EngineSettings&)> configure)
{
    // Each Stage type gets its own vector, so the three modulation entries share one. Being
    // static, it keeps the registrations alive after this call returns.
    static std::vector<vrig::bench::StageBenchRegistration> registrations;
    // name and configure are captured by value because the parameters are gone by the time the
    // benchmark runs.
    registrations.emplace_back (
        name, [name, configure] (double seconds) { return benchStage<Stage> (name, seconds, configure); });
}

// The value carries no information: initialising this constant is what runs the registrations,
// before main looks for benchmarks.
const bool registered = [] {
    registerStage<vrig::ModulationStage> ("modulation, chorus", [] (vrig::EngineSettings& s) { s.modMode = 0; });
    registerStage<vrig::ModulationStage> ("modulation, flanger", [] (vrig::EngineSettings& s) { s.modMode = 1; });
    registerStage<vrig::ModulationStage> ("modulation, phaser", [] (vrig::EngineSettings& s) { s.modMode = 2; });
    registerStage<vrig::DelayStage> ("delay, digital", [] (vrig::EngineSettings& s) { s.dlyMode = 0; });
    registerStage<vrig::DelayStage> ("delay, tape", [] (vrig::EngineSettings& s) { s.dlyMode = 1; });
    registerStage<vrig::DoublerStage> ("doubler", [] (vrig::EngineSettings&) {});
    registerStage<vrig::ReverbStage> ("reverb, room", [] (vrig::EngineSettings& s) { s.revType = 1; });
    registerStage<vrig::ReverbStage> ("reverb, plate", [] (vrig::EngineSettings& s) { s.revType = 0; });
    return true;
}();

// The four effects together inside the frame, as the "everything on" rig runs them.
vrig::bench::StageBenchRegistration allEffects ("frame with all stereo effects on", [] (double seconds) {
    vrig::ToneEngine engine (fs, block);
    vrig::EngineSettings s;
    s.modOn = s.dlyOn = s.dblOn = s.revOn = true;
    engine.update (s);
    std::vector<float> l (block), r (block);
    // The pointers stay valid because l and r are not resized after this point.
    float* ch[] = { l.data(), r.data() };
    TestTone tone;
    return vrig::bench::measure ("frame with all stereo effects on", fs, block, seconds, [&] (int n) {
        tone.fill (l.data(), r.data(), n);
        engine.process (ch, 2, n);
    });
});
} // namespace
