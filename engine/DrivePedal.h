#pragma once
// Drive pedal with four circuits sharing one output stage (DC blocker,
// dry/wet blend, level). Runs at four times the host rate.
#include "engine/EngineSettings.h"
#include "engine/Filters.h"
#include "engine/Levels.h"

namespace vrig
{

// "Screamer", "Distortion", "Fuzz", "Bass Drive"; any other index is "Screamer".
const char* driveTypeName (int index) noexcept;

class DrivePedal
{
public:
    static constexpr int numTypes = 4;

    void prepare (double sampleRate4x) noexcept;
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* samples, int count) noexcept;

    // Drive gain in dB for a type and a drive knob 0..10.
    static float driveGainDb (int type, float drive) noexcept;

private:
    void design() noexcept;
    template <int type>
    void run (float* samples, int count, float driveTarget, float levelTarget, float d) noexcept;

    double sampleRate = 192000.0;
    bool on = false;
    int32_t type = 0;
    float drive = 3.0f, tone = 5.0f, level = 0.0f, blend = 1.0f;

    int32_t designedType = 0;
    float designedTone = 5.0f;
    bool redesign = true;

    OnePole op0, op1, op2, op3, op4, op5;
    Biquad bq0, bq1, bq2, bq3, bq4, bq5, bq6;

    // Built at zero and never reset: the first use fades in.
    ParamSmoother driveSmoother, levelSmoother;
};

} // namespace vrig
