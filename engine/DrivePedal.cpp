/*
 * Distorts samples in place with one of four circuits, each a stateless struct whose filters live
 * in the shared DriveSections. update stores the settings and flags a redesign when type or tone
 * has moved; the next process call designs the filters, picks the circuit once per block and runs
 * its sample loop. That loop smooths drive and level and adds the DC blocker and the blend.
 * prepare has to come first, because it supplies the sample rate and the smoothing coefficients.
 */
#include "engine/DrivePedal.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// One struct per circuit: its drive range, the sections it designs and its
// path from the input x to the signal ahead of the shared output stage.
// g is the smoothed drive gain, m the tone knob 0..1.
struct Screamer
{
    static constexpr float minDb = 0.0f, spanDb = 41.0f;

    static void design (DriveSections& f, double fs, double m) noexcept
    {
        designOnePoleHighPass (f.clipHighPass, fs, 720.0);
        designOnePoleLowPass (f.topLowPass, fs, 6000.0);
        // The knob moves the cutoff in equal ratios: 900 Hz at m = 0, about 2546 Hz at 0.5 and
        // 7200 Hz at 1.
        designOnePoleLowPass (f.toneLowPass, fs, 900.0 * std::pow (8.0, m));
    }

    // Clipped mids added back onto the dry signal.
    static float process (DriveSections& f, float x, float g, float) noexcept
    {
        // The 0.45 divided out here is multiplied back after the clipper, so it sets the scale of
        // the clipping.
        const float u = g * f.clipHighPass.process (x) / 0.45f;
        const float z = 0.45f * softClip (u) + x;
        return f.toneLowPass.process (f.topLowPass.process (z));
    }
};

struct Distortion
{
    static constexpr float minDb = 6.0f, spanDb = 54.0f;

    static void design (DriveSections& f, double fs, double m) noexcept
    {
        designOnePoleHighPass (f.inputHighPass, fs, 60.0);
        designOnePoleHighPass (f.clipHighPass, fs, 1200.0);
        designOnePoleLowPass (f.toneLowPass, fs, 600.0 * std::pow (20.0, m));
        designOnePoleLowPass (f.topLowPass, fs, 14000.0);
    }

    // A little of the full band under the clipped upper band; the clipper
    // limits at +-0.5.
    static float process (DriveSections& f, float x, float g, float) noexcept
    {
        const float w = f.inputHighPass.process (x);
        const float a = (0.25f * w + f.clipHighPass.process (w)) * g;
        // For small a the root stays near 1 and the signal passes almost unchanged; a = 1 gives
        // about 0.447.
        const float q = a / std::sqrt (4.0f * a * a + 1.0f);
        return 1.6f * f.toneLowPass.process (f.topLowPass.process (q));
    }
};

struct Fuzz
{
    static constexpr float minDb = 10.0f, spanDb = 30.0f;

    static void design (DriveSections& f, double fs, double) noexcept
    {
        designOnePoleHighPass (f.inputHighPass, fs, 90.0);
        designOnePoleHighPass (f.fuzzCoupling, fs, 60.0);
        designLowPass (f.fuzzLow, fs, 450.0, 0.6);
        designHighPass (f.fuzzHigh, fs, 1100.0, 0.6);
        designOnePoleLowPass (f.topLowPass, fs, 9000.0);
    }

    // Two clippers in a row; the tone fades from the low to the high band.
    static float process (DriveSections& f, float x, float g, float m) noexcept
    {
        const float a = softClip (g * f.inputHighPass.process (x));
        const float b = softClip (6.0f * f.fuzzCoupling.process (a));
        const auto lo = (float) f.fuzzLow.process ((double) b);
        const auto hi = (float) f.fuzzHigh.process ((double) b);
        // m = 0 leaves only lo, m = 1 only hi at 1.4 times, and 0.5 gives 0.7 hi + 0.5 lo.
        const float e = 1.4f * m * hi + (1.0f - m) * lo;
        return 0.7f * f.topLowPass.process (e);
    }
};

struct BassDrive
{
    static constexpr float minDb = 6.0f, spanDb = 40.0f;

    static void design (DriveSections& f, double fs, double m) noexcept
    {
        for (auto& s : f.crossoverLow)
            designLowPass (s, fs, 250.0, butterworthQ);
        for (auto& s : f.crossoverHigh)
            designHighPass (s, fs, 250.0, butterworthQ);
        designPeak (f.bassMidPeak, fs, std::min (600.0, 0.49 * fs), 0.8, 4.0);
        designOnePoleLowPass (f.toneLowPass, fs, 1500.0 * std::pow (6.0, m));
        designOnePoleLowPass (f.topLowPass, fs, 12000.0);
    }

    // Linkwitz-Riley split at 250 Hz: only the upper band distorts.
    static float process (DriveSections& f, float x, float g, float) noexcept
    {
        const auto lo = (float) f.crossoverLow[1].process ((double) (float) f.crossoverLow[0].process ((double) x));
        const auto hi = (float) f.crossoverHigh[1].process ((double) (float) f.crossoverHigh[0].process ((double) x));
        const float q = 0.4f * softClip (g * hi);
        const auto p = (float) f.bassMidPeak.process ((double) q);
        // lo skips the gain, the clipper, the mid peak and both low-passes, so drive and tone
        // leave it alone.
        return lo + f.toneLowPass.process (f.topLowPass.process (p));
    }
};

// Calls action with the circuit struct of c.
template <typename Action>
decltype (auto) withCircuit (DriveCircuit c, Action&& action)
{
    // The circuit object passed on is empty and only carries its type. All returns must have the
    // same type, since decltype (auto) deduces a single one.
    switch (c)
    {
        case DriveCircuit::distortion: return action (Distortion {});
        case DriveCircuit::fuzz: return action (Fuzz {});
        case DriveCircuit::bassDrive: return action (BassDrive {});
        case DriveCircuit::screamer: break;
    }
    return action (Screamer {});
}
} // namespace

DriveCircuit driveCircuit (int index) noexcept
{
    return index >= 0 && index < numDriveCircuits ? (DriveCircuit) index : DriveCircuit::screamer;
}

const char* driveTypeName (int index) noexcept
{
    static const char* const names[numDriveCircuits] = { "Screamer", "Distortion", "Fuzz", "Bass Drive" };
    return names[(int) driveCircuit (index)];
}

void DriveSections::reset() noexcept
{
    // Sections are listed by hand, so one added to DriveSections has to be added here too. prepare
    // calls this after design, so it relies on the sections keeping their coefficients.
    for (auto* p : { &inputHighPass, &clipHighPass, &toneLowPass, &topLowPass, &fuzzCoupling, &dcBlocker })
        p->reset();
    for (auto* b : { &crossoverLow[0], &crossoverLow[1], &crossoverHigh[0], &crossoverHigh[1], &fuzzLow, &fuzzHigh,
                     &bassMidPeak })
        b->reset();
}

float DrivePedal::driveGainDb (int t, float driveKnob) noexcept
{
    // Knob 3 gives k = 0.3, so the Screamer gets 41 * 0.3 + 0 = 12.3 dB and the Fuzz 30 * 0.3 + 10
    // = 19 dB.
    const float k = clamp01 (driveKnob * 0.1f);
    return withCircuit (driveCircuit (t),
                        [k] (auto circuit) { return decltype (circuit)::spanDb * k + decltype (circuit)::minDb; });
}

void DrivePedal::prepare (double fs) noexcept
{
    sampleRate = fs;
    const auto c = (float) smoothingCoefficient (0.03, fs);
    driveSmoother.c = c;
    levelSmoother.c = c;
    design();
    reset();
}

// The tone is compared with the designed value, not the previous one, so small moves add up until
// they pass 0.001. The flag is only set here and waits for design to clear it.
void DrivePedal::update (const EngineSettings& s) noexcept
{
    // Only the type and the tone move filters; drive, level and blend act
    // through per-block targets.
    if (s.drvType != designedType || std::fabs (s.drvTone - designedTone) > 0.001f)
        redesign = true;
    on = s.drvOn;
    type = s.drvType;
    drive = s.drvDrive;
    tone = s.drvTone;
    level = s.drvLevel;
    blend = s.drvBlend;
}

void DrivePedal::reset() noexcept { sections.reset(); }

void DrivePedal::design() noexcept
{
    const double fs = sampleRate;
    const double m = clamp01 (tone * 0.1f);

    // Besides this shared section only the chosen circuit's filters are designed; the others keep
    // their old coefficients until their circuit is selected.
    designOnePoleHighPass (sections.dcBlocker, fs, 15.0);
    withCircuit (driveCircuit (type), [&] (auto circuit) { decltype (circuit)::design (sections, fs, m); });
    designedType = type;
    designedTone = tone;
    redesign = false;
}

void DrivePedal::process (float* samples, int count) noexcept
{
    // Comes before the on check, so changes made while the pedal is off are already designed when
    // it is switched on. When off, samples, filter states and smoothers stay as they are.
    if (redesign)
        design();
    if (! on)
        return;

    const float driveTarget = dbToGain (driveGainDb (type, drive));
    const float levelTarget = dbToGain (level);
    const float d = clamp01 (blend);

    withCircuit (driveCircuit (type),
                 [&] (auto circuit) { run<decltype (circuit)> (samples, count, driveTarget, levelTarget, d); });
}

template <typename Circuit>
void DrivePedal::run (float* samples, int count, float driveTarget, float levelTarget, float d) noexcept
{
    const float m = clamp01 (tone * 0.1f);
    const float dryShare = 1.0f - d;

    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i];
        const float g = driveSmoother.step (driveTarget);
        const float t = Circuit::process (sections, x, g, m);
        const float levelGain = levelSmoother.step (levelTarget);
        // Only the wet path is DC blocked, while the level scales dry and wet alike. Even at d = 0
        // the circuit has run, so its filters have followed the input when the blend comes up.
        samples[i] = (dryShare * x + sections.dcBlocker.process (t) * d) * levelGain;
    }
}

} // namespace vrig
