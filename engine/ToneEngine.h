#pragma once
// The engine frame: owns every stage and runs the fixed per-block flow.
//
// input -> mono sum -> input gain -> [gate detector] -> upsample x4 ->
// four pedal slots in chain order -> amp head -> downsample x4 ->
// gate tracking -> graphic EQ -> cabinet -> split to stereo -> modulation ->
// delay -> post EQ -> doubler -> reverb -> output gain, width and mute ->
// limiter -> output.
#include "cabinet/CabinetStage.h"
#include "effects/DelayStage.h"
#include "effects/DoublerStage.h"
#include "effects/ModulationStage.h"
#include "effects/PostEq.h"
#include "effects/ReverbStage.h"
#include "engine/AmpHead.h"
#include "engine/BoostPedal.h"
#include "engine/Compressor.h"
#include "engine/DrivePedal.h"
#include "engine/EngineSettings.h"
#include "engine/GraphicEq.h"
#include "engine/Levels.h"
#include "engine/NoiseGate.h"
#include "engine/OutputLimiter.h"
#include "engine/Oversampler.h"
#include "neural/CaptureStage.h"

#include <vector>

namespace vrig
{

class ToneEngine
{
public:
    ToneEngine (double sampleRate = 48000.0, int maxBlock = 512);

    void prepare (double sampleRate, int maxBlock);
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    // n host-rate samples in place; channelCount 1 or 2. NaN and infinite
    // input samples count as 0 and magnitudes beyond +60 dBFS are limited
    // (SampleGuard.h); a block whose output is not finite comes out silent
    // and the stages start afresh.
    void process (float* const* channels, int channelCount, int n) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    const EngineSettings& getSettings() const noexcept { return settings; }

    // Readings of the last process call.
    float inputPeak = 0.0f, outputPeak = 0.0f;
    float gateReduction = 0.0f, compReduction = 0.0f, limiterReduction = 0.0f;

    // The n tap samples of the last process call.
    const float* outputTapData() const noexcept { return outputTapBuffer.data(); }
    const float* inputTapData() const noexcept { return inputTapBuffer.data(); }

    // Latency of the oversampled section, reported to the host.
    static constexpr int latencySamples = Oversampler::latencySamples;

    // Kernel hand-off for the impulse builder (see CabinetStage).
    CabinetStage& getCabinet() noexcept { return cabinet; }
    // Model hand-off for capture loading (see CaptureStage).
    CaptureStage& getCapture() noexcept { return capture; }

private:
    void applySettingsToStages() noexcept;
    void processSubBlock (int m) noexcept;
    void runOversampledSection (int m) noexcept;
    void applyGateTracking (int m) noexcept;
    void runCabinet (int m) noexcept;
    void runStereoEffects (int m) noexcept;
    void runOutputStage (int m) noexcept;
    void silenceIfBlownUp (int m) noexcept;
    // Mid/side width, output gain and mute; each argument gives the next
    // sample's factor.
    template <typename Mute, typename Gain, typename Width>
    void mixToStereo (int m, Mute mute, Gain gain, Width width) noexcept;

    double sampleRate;
    int blockSize;
    EngineSettings settings;

    NoiseGate gate;
    Compressor compressor;
    DrivePedal drive;
    BoostPedal boost;
    AmpHead ampHead;
    Oversampler oversampler;
    // A capture plays at the host rate or its own: the pedals' signal
    // reaches it through a down-sampler of its own, so the amp head's path
    // and the capture's can both run while one fades into the other.
    CaptureStage capture;
    Oversampler captureDownsampler;

    // Gate tracking line: the gate's host-rate gains, delayed by the
    // oversampler's round trip so they line up with the amp's output.
    static constexpr int trackingSize = 64;
    float trackingLine[trackingSize] {};
    int trackingWrite = 0;
    int trackingDelay = latencySamples;

    GraphicEq graphicEq;

    CabinetStage cabinet;

    ModulationStage modulation;
    DelayStage delay;
    PostEq postEq;
    DoublerStage doubler;
    ReverbStage reverb;

    OutputLimiter limiter;
    ParamSmoother outGainSmoother, widthSmoother, inGainSmoother, muteSmoother;

    std::vector<float> mono, gateGains, cabinetOut, left, right, outputTapBuffer, inputTapBuffer;
    std::vector<float> work, gateGains4x, captureIn;

    float blockGateReduction = 0.0f, blockCompReduction = 0.0f;
};

} // namespace vrig
