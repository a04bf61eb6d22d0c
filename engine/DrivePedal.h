#pragma once
// Drive pedal with four circuits sharing one output stage (DC blocker,
// dry/wet blend, level). Runs at four times the host rate.
#include "engine/EngineSettings.h"
#include "engine/Filters.h"
#include "engine/Levels.h"

namespace vrig
{

enum class DriveCircuit : int32_t
{
    screamer = 0,
    distortion = 1,
    fuzz = 2,
    bassDrive = 3
};

constexpr int numDriveCircuits = 4;

// Any index outside the table, negative ones included, is the Screamer.
DriveCircuit driveCircuit (int index) noexcept;

// "Screamer", "Distortion", "Fuzz", "Bass Drive"; any other index is "Screamer".
const char* driveTypeName (int index) noexcept;

// The filters of all four circuits. Circuits share the sections that play
// the same part, and a type change redesigns without clearing states, so the
// new circuit carries on from where the old one left them.
struct DriveSections
{
    OnePole inputHighPass;  // ahead of the clipper: Distortion, Fuzz
    OnePole clipHighPass;   // the band that clips: Screamer, Distortion
    OnePole toneLowPass;    // the tone control: Screamer, Distortion, Bass Drive
    OnePole topLowPass;     // fixed top cut: every circuit
    OnePole fuzzCoupling;   // between the fuzz's two clippers
    OnePole dcBlocker;      // the shared output stage
    Biquad crossoverLow[2]; // Bass Drive: Linkwitz-Riley split at 250 Hz
    Biquad crossoverHigh[2];
    Biquad fuzzLow, fuzzHigh; // Fuzz: tone control blends these two
    Biquad bassMidPeak;       // Bass Drive: lift of the distorted band

    void reset() noexcept;
};

class DrivePedal
{
public:
    void prepare (double sampleRate4x) noexcept;
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* samples, int count) noexcept;

    // Drive gain in dB for a type and a drive knob 0..10.
    static float driveGainDb (int type, float drive) noexcept;

private:
    void design() noexcept;
    template <typename Circuit>
    void run (float* samples, int count, float driveTarget, float levelTarget, float d) noexcept;

    double sampleRate = 192000.0;
    bool on = false;
    int32_t type = 0;
    float drive = 3.0f, tone = 5.0f, level = 0.0f, blend = 1.0f;

    int32_t designedType = 0;
    float designedTone = 5.0f;
    bool redesign = true;

    DriveSections sections;

    // Built at zero and never reset: the first use fades in.
    ParamSmoother driveSmoother, levelSmoother;
};

} // namespace vrig
