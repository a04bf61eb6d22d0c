#pragma once
// Two extra "takes" of the part: voices from the mono sum, one detuned down
// and one up by a rotating-delay pitch shift, delayed by the set time and
// 1.35 times it, wandering slowly in pitch and timing, darkened and panned
// apart. The voices are added to the dry signal.
#include "effects/DelayRing.h"
#include "effects/DriftGenerator.h"
#include "engine/EngineSettings.h"
#include "engine/Filters.h"

namespace vrig
{

class DoublerStage
{
public:
    DoublerStage() noexcept;

    void prepare (double sampleRate);
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int count) noexcept;

    uint32_t ringSize() const noexcept { return voices[0].ring.size(); }
    // Length of the pitch shifter's crossfade window, in samples.
    float windowSamples() const noexcept { return voices[0].window; }

private:
    static constexpr int chunk = 64;
    static_assert (chunk <= maxReadSpan, "a chunk is read as one span");

    struct Voice
    {
        DelayRing ring;
        float window = 0.0f;
        double phase = 0.0;
        Biquad lowPass;
        DriftGenerator timing, pitch;
        float sign = 1.0f, timeFactor = 1.0f;
        float gainLeft = 0.0f, gainRight = 0.0f;
    };

    // One voice's pitch-shifted, delayed signal before its low-pass.
    void runVoice (Voice&, const float* mono, float* shifted, int count) noexcept;

    double sampleRate = 48000.0;
    float amount = 0.6f, detune = 7.0f, delayMs = 16.0f, width = 1.0f, drift = 0.6f;

    Voice voices[2];
    float smoothedAmount = 0.0f, amountCoef = 0.0f;
};

} // namespace vrig
