#pragma once
// Clean boost with a variable low cut in front (the amp gets less low end)
// and a first-order treble tilt. Runs at four times the host rate.
#include "engine/EngineSettings.h"
#include "engine/Filters.h"
#include "engine/Levels.h"

namespace vrig
{

class BoostPedal
{
public:
    void prepare (double sampleRate4x) noexcept;
    // Every host block, also while the pedal is off.
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* samples, int count) noexcept;

private:
    double sampleRate = 192000.0;
    bool on = false;
    float gain = 8.0f, tight = 120.0f, tone = 5.0f;
    float designedTight = -1.0f, designedTone = -1.0f;

    Biquad tightHighPass;
    OnePole toneShelf;
    // Built at zero and never reset: the first use fades in.
    ParamSmoother gainSmoother;
};

} // namespace vrig
