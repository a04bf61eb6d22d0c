#pragma once
// Stereo chorus, flanger or six-stage phaser driven by one sine LFO; the
// right channel's LFO runs a quarter cycle ahead of the left.
#include "effects/DelayRing.h"
#include "engine/EngineSettings.h"

namespace vrig
{

// "Chorus", "Flanger", "Phaser"; indices outside the table are clamped into it.
const char* modulationModeName (int index) noexcept;

class ModulationStage
{
public:
    enum Mode
    {
        chorus = 0,
        flanger = 1,
        phaser = 2
    };
    static constexpr int numModes = 3;

    void prepare (double sampleRate);
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int count) noexcept;

    uint32_t ringSize() const noexcept { return lines[0].size(); }

private:
    static constexpr int chunk = 64;
    static_assert (chunk <= maxReadSpan, "a chunk is read as one span");
    static constexpr int numAllPasses = 6;

    struct Block
    {
        float depth, mix, feedback, ms;
    };

    void fillLfoPhases (float* phases, int count) noexcept;
    // Chorus and flanger: read at the given delays, feed back, mix.
    void runLine (int channel, float* x, const float* delays, int count, float feedbackGain, float dry,
                  float wet) noexcept;
    void runChorus (int channel, float* x, const float* lfo, int count, const Block&) noexcept;
    void runFlanger (int channel, float* x, const float* lfo, int count, const Block&) noexcept;
    void runPhaser (int channel, float* x, const float* lfo, int count, const Block&) noexcept;

    double sampleRate = 48000.0;
    int mode = chorus;
    float rate = 0.6f, depth = 0.5f, feedback = 0.2f, mix = 0.35f;

    DelayRing lines[2];
    double phase = 0.0, increment = 0.0;
    float phaserFeedback[2] {};
    float allPass[2][numAllPasses] {};
};

} // namespace vrig
