// The pedal stages and the two equalisers, one figure each, plus the four
// pedals together as the frame runs them at four times the host rate.
#include "bench/BenchTimer.h"
#include "effects/PostEq.h"
#include "engine/BoostPedal.h"
#include "engine/Compressor.h"
#include "engine/DrivePedal.h"
#include "engine/GraphicEq.h"
#include "engine/NoiseGate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{
using vrig::EngineSettings;
using vrig::bench::Figure;
using vrig::bench::StageBenchRegistration;

constexpr double fs = 48000.0;
constexpr int block = 128;
constexpr double twoPi = 6.283185307179586;

// One second of a plucked, decaying chord with a quiet tail, at the given
// rate; benchmarks loop over it.
std::vector<float> material (double rate)
{
    // The length follows the rate, so it is one second at either rate: 48000 samples at the host
    // rate, 192000 at four times that.
    std::vector<float> x ((size_t) rate);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) i / rate;
        // After one second the envelope is down to exp(-4), about 0.018 or 35 dB below the start,
        // so a looping benchmark passes from loud to quiet and then meets a new attack.
        const double env = std::exp (-4.0 * t);
        x[i] = (float) (0.4 * env
                        * (std::sin (twoPi * 110.0 * t) + 0.5 * std::sin (twoPi * 165.0 * t)
                           + 0.25 * std::sin (twoPi * 440.0 * t)));
    }
    return x;
}

// Feeds a looping source into a work buffer of `factor` x the block and runs `process` on it.
struct Looper
{
    std::vector<float> source, work;
    size_t position = 0;

    // samples is the largest request next() can serve, since work is not grown later.
    Looper (double rate, int samples) : source (material (rate)), work ((size_t) samples) {}

    // Returns the work buffer, which the next call overwrites. Stages may process it in place: the
    // source is only read here, so their output does not come round again as input.
    float* next (int samples)
    {
        for (int i = 0; i < samples; ++i)
        {
            work[(size_t) i] = source[position];
            position = position + 1 == source.size() ? 0 : position + 1;
        }
        return work.data();
    }
};

// One set of settings serves all the benchmarks here, with the pedals switched on and the
// equaliser bands away from zero; callers that want a flat equaliser override the gains
// themselves.
EngineSettings pedalsOn (int driveType)
{
    EngineSettings s;
    s.gateOn = s.compOn = s.drvOn = s.bstOn = true;
    s.gateThreshold = -50.0f;
    s.drvType = driveType;
    for (int b = 0; b < 5; ++b)
        s.eqGain[b] = 3.0f;
    s.geq1 = 3.0f, s.geq2 = -2.0f, s.geq3 = 1.5f, s.geq4 = -4.0f, s.geq5 = 2.0f;
    s.eqOn = true;
    return s;
}

// The stage is prepared at 192 kHz, but the timer is told the host's rate and block. Both describe
// the same stretch of time: 512 samples at 192 kHz last as long as 128 at 48 kHz, about 2.67 ms,
// so the figures compare directly with those of host-rate stages.
template <typename Stage>
Figure benchFourTimes (const std::string& name, const EngineSettings& s, double seconds)
{
    Stage stage;
    stage.prepare (4 * fs);
    stage.update (s);
    Looper in (4 * fs, 4 * block);
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) { stage.process (in.next (4 * n), 4 * n); });
}

StageBenchRegistration gateBench ("gate detector", [] (double seconds) {
    vrig::NoiseGate gate;
    gate.prepare (fs);
    gate.update (pedalsOn (0));
    Looper in (fs, block);
    std::vector<float> gains (block);
    return vrig::bench::measure ("gate detector (host rate)", fs, block, seconds,
                                 [&] (int n) { gate.process (in.next (n), gains.data(), n); });
});

StageBenchRegistration compressorBench ("compressor", [] (double seconds) {
    return benchFourTimes<vrig::Compressor> ("compressor (4x)", pedalsOn (0), seconds);
});

StageBenchRegistration driveBench ("drive", [] (double seconds) {
    // An empty name means that no type has been measured yet, so the first one is taken whatever
    // its speed.
    Figure slowest;
    for (int type = 0; type < vrig::numDriveCircuits; ++type)
    {
        // Each type gets a quarter of the requested time, however many types there are.
        const auto f = benchFourTimes<vrig::DrivePedal> (std::string ("drive ") + vrig::driveTypeName (type) + " (4x)",
                                                         pedalsOn (type), seconds / 4);
        vrig::bench::recordFigure (f);
        // A lower real-time factor means a slower stage: factors of 50, 30 and 40 would leave the
        // one with 30. A tie keeps the earlier type.
        if (slowest.name.empty() || f.realTimeFactor < slowest.realTimeFactor)
            slowest = f;
    }
    // The figure was already recorded under its own type's name, so the returned copy is renamed
    // to stand as the summary.
    slowest.name = "drive, slowest type (4x)";
    return slowest;
});

StageBenchRegistration boostBench ("boost", [] (double seconds) {
    return benchFourTimes<vrig::BoostPedal> ("boost (4x)", pedalsOn (0), seconds);
});

// The pedal loop as the frame runs it: gate gain, compressor, drive, boost.
Figure benchPedalLoop (const std::string& name, int driveType, bool silence, double seconds)
{
    const auto s = pedalsOn (driveType);
    vrig::Compressor compressor;
    vrig::DrivePedal drive;
    vrig::BoostPedal boost;
    compressor.prepare (4 * fs);
    drive.prepare (4 * fs);
    boost.prepare (4 * fs);
    compressor.update (s);
    drive.update (s);
    boost.update (s);
    Looper in (4 * fs, 4 * block);
    // A constant gain takes the place of the gate's output, so the loop pays for the
    // multiplication but not for the gate detector, which has a figure of its own.
    std::vector<float> gains4x (4 * block, 0.7f);
    if (silence)
    {
        // Let every state decay from a real signal first.
        for (int b = 0; b < 100; ++b)
        {
            // The 100 blocks of 512 samples come to 51200, roughly the first 0.27 s of the source,
            // so the signal is still well above zero when it stops.
            float* w = in.next (4 * block);
            compressor.process (w, 4 * block);
            drive.process (w, 4 * block);
            boost.process (w, 4 * block);
        }
        // Only the source is cleared, not the pedals, so the timed run starts with their states
        // still holding the signal and feeds them zeros from there.
        std::fill (in.source.begin(), in.source.end(), 0.0f);
    }
    return vrig::bench::measure (name, fs, block, seconds, [&] (int n) {
        const int m4 = 4 * n;
        float* w = in.next (m4);
        // The gain is applied to the work buffer, which next() refills, so it does not build up
        // from one block to the next.
        for (int j = 0; j < m4; ++j)
            w[j] *= gains4x[(size_t) j];
        compressor.process (w, m4);
        drive.process (w, m4);
        boost.process (w, m4);
    });
}

StageBenchRegistration pedalLoopBench ("four pedals together", [] (double seconds) {
    // Type 0 is left out here because it is measured for the full time below and returned as the
    // main figure.
    for (int type = 1; type < vrig::numDriveCircuits; ++type)
    {
        const auto f = benchPedalLoop (std::string ("four pedals, ") + vrig::driveTypeName (type) + " (4x)", type,
                                       false, seconds / 4);
        vrig::bench::recordFigure (f);
    }
    return benchPedalLoop ("four pedals, Screamer (4x)", 0, false, seconds);
});

// The plug-in's callback flushes denormals to zero (flush-to-zero and
// denormals-are-zero); the first figure runs that way, the second without.
struct FlushDenormals
{
#if defined(__SSE__) || defined(__x86_64__)
    // Initialised before the constructor body runs, so it holds the caller's mode for the
    // destructor to put back. Without SSE the struct is empty and changes nothing.
    unsigned int saved = _mm_getcsr();
    // 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero. Or-ing them in leaves the rounding
    // mode and exception masks as they were.
    FlushDenormals() { _mm_setcsr (saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr (saved); }
#endif
};

StageBenchRegistration pedalSilenceBench ("four pedals on silence", [] (double seconds) {
    const auto bare = benchPedalLoop ("four pedals on silence (4x, no FTZ)", 0, true, seconds / 2);
    vrig::bench::recordFigure (bare);
    // Must come after the bare run, which would otherwise be flushed too. It stays in force until
    // the returned figure has been computed, then restores the mode.
    FlushDenormals flush;
    return benchPedalLoop ("four pedals on silence (4x, FTZ)", 0, true, seconds);
});

// The pass with the bands set comes first and is recorded; the flat pass comes second and is
// returned.
StageBenchRegistration graphicEqBench ("graphic EQ", [] (double seconds) {
    for (const bool flat : { false, true })
    {
        auto s = pedalsOn (0);
        vrig::GraphicEq eq;
        eq.prepare (fs);
        const float gains[5] = { s.geq1, s.geq2, s.geq3, s.geq4, s.geq5 };
        const float flatGains[5] = {};
        eq.update (flat ? flatGains : gains);
        Looper in (fs, block);
        const auto f = vrig::bench::measure (flat ? "graphic EQ, all bands flat" : "graphic EQ, five bands", fs, block,
                                             seconds / 2, [&] (int n) { eq.process (in.next (n), n); });
        if (flat)
            return f;
        vrig::bench::recordFigure (f);
    }
    // Not reached, since the flat pass returns from inside the loop; it only gives the function a
    // value on every path.
    return Figure {};
});

StageBenchRegistration postEqBench ("post EQ", [] (double seconds) {
    for (const bool flat : { false, true })
    {
        auto s = pedalsOn (0);
        // Only the equaliser gains change, so the two passes differ in nothing else.
        if (flat)
            std::fill (std::begin (s.eqGain), std::end (s.eqGain), 0.0f);
        vrig::PostEq eq;
        eq.prepare (fs);
        eq.update (s);
        Looper in (fs, block);
        std::vector<float> right (block);
        const auto f = vrig::bench::measure (flat ? "post EQ, all bands flat" : "post EQ, five bands (stereo)", fs,
                                             block, seconds / 2, [&] (int n) {
                                                 float* l = in.next (n);
                                                 // The copy has to be made before process() is handed
                                                 // l, so that both channels start from the same
                                                 // input. It is part of the measured time.
                                                 std::copy (l, l + n, right.begin());
                                                 eq.process (l, right.data(), n);
                                             });
        if (flat)
            return f;
        vrig::bench::recordFigure (f);
    }
    return Figure {};
});
} // namespace
