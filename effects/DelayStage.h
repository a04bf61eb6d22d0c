#pragma once
// Stereo echo: two modulated lines with a high-pass and a low-pass in each
// feedback loop, four characters, tempo sync, width and input ducking. The
// dry signal passes at full level; the echoes are added to it.
#include "effects/DelayRing.h"
#include "effects/DriftGenerator.h"
#include "effects/DuckedWetMix.h"
#include "engine/EngineSettings.h"
#include "engine/Filters.h"

namespace vrig
{

// "Digital", "Tape", "Ping-Pong", "Slapback"; indices outside the table are clamped into it.
const char* delayModeName (int index) noexcept;

class DelayStage
{
public:
    enum Mode
    {
        digital = 0,
        tape = 1,
        pingPong = 2,
        slapback = 3
    };
    static constexpr int numModes = 4;

    static constexpr float longestMs = 2500.0f;

    void prepare (double sampleRate);
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int count) noexcept;

    // The echo time the current settings ask for, in ms (after sync and limits).
    float delayTimeMs() const noexcept;
    uint32_t ringSize() const noexcept { return lines[0].size(); }

private:
    static constexpr int chunk = 64;
    static_assert (chunk <= maxReadSpan, "a chunk is read as one span");

    struct Block
    {
        float target, feedback, width;
    };

    template <int mode>
    void run (float* left, float* right, int count, const Block&) noexcept;
    void designFilters() noexcept;
    float targetSamples() const noexcept;

    double sampleRate = 48000.0;
    int mode = digital;
    float timeMs = 380.0f;
    int sync = 0;
    float feedback = 0.3f, highPassHz = 200.0f, lowPassHz = 5000.0f, duck = 0.4f, width = 0.8f, mix = 0.2f;
    double tempo = 120.0;

    DelayRing lines[2];
    Biquad highPass[2], lowPass[2];
    float designedHighPass = -1.0f, designedLowPass = -1.0f;

    float smoothedDelay = 0.0f;
    float glideCoef = 0.0f;
    DuckedWetMix output;

    // Tape movement keeps running across resets.
    double wowPhase = 0.0, wowIncrement = 0.0;
    DriftGenerator drift { 77 };
};

} // namespace vrig
