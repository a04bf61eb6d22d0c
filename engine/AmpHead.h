#pragma once
// The amplifier head at four times the host rate: input high-pass, two to
// four triode stages with gain control and bright filter, tone stack,
// preamp clipper, resonance and presence, a saturating power amp with
// supply sag, output band limiting, level and a clean low blend.
#include "engine/AmpModels.h"
#include "engine/EngineSettings.h"
#include "engine/Filters.h"
#include "engine/Levels.h"
#include "engine/PreampLanes.h"
#include "engine/ToneStack.h"

#include <cmath>
#include <cstdint>

namespace vrig
{

// The shaper of every preamp stage: soft toward +1, softer toward -1.6.
inline float tubeShaper (float x) noexcept
{
    return x >= 0.0f ? x / std::sqrt (1.0f + x * x) : x / (1.0f - 0.625f * x);
}

class AmpHead
{
public:
    // sampleRate is four times the host rate.
    void prepare (double sampleRate) noexcept;
    void update (const EngineSettings& settings) noexcept;
    void process (float* samples, int count) noexcept;
    void reset() noexcept;

    const AmpModel& model() const noexcept { return row; }
    const OnePole& brightFilter() const noexcept { return bright; }

private:
    struct Controls
    {
        int32_t model = 1;
        float gain = 5.0f, bass = 5.0f, mid = 5.0f, treble = 5.0f, presence = 5.0f, depth = 5.0f, master = 5.0f;
        float level = 0.0f;
        bool bright = false;
        float sag = 0.5f, blend = 0.0f;
        int32_t midFreq = 2;
        bool ultraLo = false, ultraHi = false;
    };

    struct StageSlot
    {
        PreampStage p { 10.0f, 20.0f, 0.0f, 0.0f, 12000.0f, 0.0f };
        OnePole coupling, shelf, lowPass;
        float env = 0.0f, attack = 0.0f, release = 0.0f, rest = 0.0f;
    };

    // Per-block values the per-sample loop reads.
    struct BlockValues
    {
        float preGain, drive, level, blend, sagDepth;
    };

    using Kernel = void (AmpHead::*) (float*, int, const BlockValues&) noexcept;
    template <int Model>
    void run (float* samples, int count, const BlockValues& v) noexcept;
    static Kernel kernelFor (int modelIndex) noexcept;

    static void loadLanes (PreampLanes&, const StageSlot*, int count) noexcept;
    static void storeLanes (const PreampLanes&, StageSlot*, int count) noexcept;
    void rebuildModel() noexcept;
    void designStep() noexcept;
    void flushDenormalStates() noexcept;

    double sampleRate = 192000.0;
    Controls controls;
    int32_t builtModel = numAmpModels;
    AmpModel row = ampModels[1];
    Kernel kernel = &AmpHead::run<1>;

    StageSlot stages[maxPreampStages];
    ToneStack stack;
    float stackNormalisation = 1.0f;
    OnePole bright;
    Biquad presenceFilter, depthFilter, outputLowCut, outputHighCut, clean1, clean2, inputHighPass;
    ParamSmoother preGainSmoother, driveSmoother, levelSmoother, blendSmoother;
    float sagEnv = 0.0f, sagAttack = 0.0f, sagRelease = 0.0f;
    float lastBrightDb = -1.0f, lastPresenceDb = -1.0f, lastDepthDb = -1.0f;
    bool lastBright = false;
    float preGainTarget = -100.0f;

    static constexpr int maxChunk = 512;
    float cleanBuffer[maxChunk] {};
};

} // namespace vrig
