#pragma once
// Gate detector: listens to the clean input at the host rate and writes one
// gain per sample. The frame applies those gains at the gate's chain slot
// (four times the rate) and, when tracking, once more after the amp.
#include "engine/EngineSettings.h"
#include "engine/Filters.h"

namespace vrig
{

class NoiseGate
{
public:
    void prepare (double sampleRate) noexcept;
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    // Reads count input samples and writes count gains; the audio is not changed.
    void process (const float* input, float* gains, int count) noexcept;

    // Gain reduction at the end of the last block, in dB (positive).
    float gateReductionDb = 0.0f;

    bool isOpen() const noexcept { return open; }
    float envelopeLevel() const noexcept { return envelope; }

private:
    double sampleRate = 48000.0;
    bool on = false;
    float threshold = -60.0f, release = 80.0f;

    Biquad sideHighPass, sideLowPass;
    float envelope = 0.0f;
    float detectorAttack = 0.0f, detectorRelease = 0.0f;
    float gain = 1.0f;
    float openingCoef = 0.0f;
    int32_t holdCounter = 0;
    bool open = false;
};

} // namespace vrig
