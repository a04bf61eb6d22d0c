#pragma once
// Stereo algorithmic reverb fed from the mono sum: predelay, six early
// reflections, four series all-pass diffusers and an eight-line feedback
// delay network mixed by a Hadamard matrix, with damping in every line and
// slow modulation of two. The wet signal is high-passed, ducked, widened and
// added to the dry signal.
#include "effects/DelayRing.h"
#include "effects/DuckedWetMix.h"
#include "engine/EngineSettings.h"
#include "engine/Filters.h"

namespace vrig
{

struct ReverbType
{
    const char* name;
    float sizeScale, diffusion, earlyLevel, dampingScale;
    bool fixedDiffusers; // diffuser delays ignore the size
};

constexpr int numReverbTypes = 4;

// "Plate", "Room", "Hall", "Chamber"; indices outside the table are clamped into it.
const ReverbType& reverbType (int index) noexcept;

class ReverbStage
{
public:
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;
    static constexpr int numEarlyTaps = 6;
    // Most samples processed per pass (fewer when a line is shorter).
    static constexpr int chunk = 32;
    static_assert (chunk <= maxReadSpan, "a chunk is read as one span");

    struct Tuning
    {
        float lengths[numLines] {}, gains[numLines] {};
        int diffuserDelays[numDiffusers] {};
        int earlyTaps[numEarlyTaps] {};
        float diffusion = 0.0f, earlyLevel = 0.0f, damping = 0.0f;
    };

    void prepare (double sampleRate);
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int count) noexcept;

    const Tuning& tuning() const noexcept { return tuned; }
    // How often the network was tuned since construction.
    int tuningCount() const noexcept { return tunings; }
    uint32_t predelaySize() const noexcept { return predelay.size(); }
    uint32_t diffuserSize() const noexcept { return diffusers[0].size(); }
    uint32_t lineSize() const noexcept { return lines[0].size(); }

private:
    struct TuningKey
    {
        int type;
        float decay, size, damp, lowCut;
    };

    void tune() noexcept;
    template <bool early>
    void runInput (const float* left, const float* right, int count) noexcept;
    void runNetwork (int count) noexcept;
    void runOutput (float* left, float* right, int count) noexcept;

    double sampleRate = 48000.0;
    int type = 1;
    float decay = 1.2f, predelayMs = 15.0f, size = 0.5f, damp = 0.5f, lowCut = 300.0f;
    float duck = 0.2f, width = 1.0f, mix = 0.15f;

    DelayRing predelay;
    DelayRing diffusers[numDiffusers];
    // The lines only meet in the Hadamard mix, and a pass is never longer
    // than the shortest line, so each pass reads every line before any is
    // written: reads, mix and writes then run over time, a line at a time.
    DelayRing lines[numLines];
    uint32_t fixedDelay[numLines] {};
    float fixedFraction[numLines] {};
    int chunkLimit = 1;
    float damped[numLines] {};
    Biquad highPass[2];

    Tuning tuned;
    TuningKey tunedKey {};
    bool retune = true;
    int tunings = 0;
    float modDepth = 0.0f;

    double lfoPhase[2] {}, lfoIncrement[2] {};

    // Per-chunk signals between the input, network and output passes.
    float diffused[chunk] {}, earlyLeft[chunk] {}, earlyRight[chunk] {}, lfo[2][chunk] {};
    float lineOut[numLines][chunk] {}, mixed[numLines][chunk] {};
    DuckedWetMix output;
};

} // namespace vrig
