#pragma once
// The capture's place in the tone engine. With "Capture" chosen as the amp
// source and a capture loaded, the capture stands in for the amp head: the
// engine hands it the pedals' signal after the four-times section's
// down-sampler and it plays at its own rate. Switching source, loading a
// capture over another or clearing one cross-fades over 40 ms, as the
// cabinet's kernels do; the amp head's Output level applies to the capture.
//
// Threads: prepare and installNow only while audio is stopped; update,
// beginBlock and process on the audio thread, which never locks, allocates
// or frees; reset on either (the engine also resets every stage on the audio
// thread when a state blew up), so it only takes a posted model through the
// atomics; installDeferred and reclaimRetired on the thread that loads
// captures, which frees every model the audio thread let go of.
#include "engine/EngineSettings.h"
#include "engine/Levels.h"
#include "neural/CaptureModel.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vrig
{

class CaptureStage
{
public:
    static constexpr int retiredCapacity = 16;

    CaptureStage() = default;
    ~CaptureStage();
    CaptureStage (const CaptureStage&) = delete;
    CaptureStage& operator= (const CaptureStage&) = delete;

    // Re-prepares every model held for the new rate and block size.
    void prepare (double hostRate, int maxBlock);
    void update (const EngineSettings&) noexcept;
    void reset() noexcept;

    // Once per sub-block, before the amp: picks up a posted model and steps
    // the fades. Then runsModel and runsCapture say which paths this block
    // needs.
    void beginBlock (int m) noexcept;
    bool runsModel() const noexcept { return mixStart < 1.0f || mixEnd < 1.0f; }
    bool runsCapture() const noexcept { return mixStart > 0.0f || mixEnd > 0.0f; }
    // captureIn: the pedals' signal at the host rate; mono: the amp head's
    // output when runsModel, replaced by the mix of both.
    void process (const float* captureIn, float* mono, int m) noexcept;

    // Audio stopped: replaces whatever the stage holds, preparing the model
    // for the stage's rate and block size.
    void installNow (std::unique_ptr<CaptureModel>);
    // Posts a model prepared for getHostRate and getMaxBlock (an empty one
    // clears) for the next sub-block; a model still waiting there is
    // displaced and freed.
    void installDeferred (std::unique_ptr<CaptureModel>);
    // Frees every model the audio thread retired.
    void reclaimRetired();

    // True once after a capture's output went non-finite; that capture is
    // then silent and the amp model plays until another is installed.
    bool takeFailure() noexcept { return failed.exchange (false); }

    double getHostRate() const noexcept { return hostRate; }
    int getMaxBlock() const noexcept { return maxBlock; }

private:
    bool retire (CaptureModel*) noexcept;
    void takePending() noexcept;
    void runCaptures (const float* in, int m) noexcept;

    double hostRate = 48000.0;
    int maxBlock = 512;
    float fadeStep = 0.0f;

    bool wantsCapture = false;
    float levelTarget = 1.0f;
    ParamSmoother level;

    CaptureModel* current = nullptr;  // owned
    CaptureModel* previous = nullptr; // owned, fading out
    float fade = 1.0f, fadeStart = 1.0f;
    bool broken = false;
    float sourceMix = 0.0f, mixStart = 0.0f, mixEnd = 0.0f;

    std::atomic<CaptureModel*> pending { nullptr };
    std::atomic<CaptureModel*> retired[retiredCapacity] {};
    std::atomic<bool> failed { false };

    std::vector<float> currentOut, previousOut;
};

} // namespace vrig
