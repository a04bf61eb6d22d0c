#pragma once
// The capture's place in the tone engine. With "Capture" chosen as the amp
// source and a capture loaded, the capture stands in for the amp head: the
// engine hands it the pedals' signal after the four-times section's
// down-sampler and it plays at its own rate. Switching source, loading a
// capture over another or clearing one cross-fades over 40 ms, as the
// cabinet's kernels do; the amp head's Output level applies to the capture.
//
// A capture that arrives while a cross-fade still runs waits for its end
// (at most 40 ms), so it always fades from what sounds and never more than
// two networks run at once. The capture size (see CaptureModel) follows the
// same rule: a change of size waits for a capture's fade to end, and a
// capture arriving waits for a change of size; the newcomer starts at the
// size asked for.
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
#include <cstdint>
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

    // The load id (CaptureModel::getLoadId) of the last capture that failed
    // while it played, taken once; 0 when none did. A capture fails when its
    // output is not finite or goes beyond +60 dBFS (the input guard's
    // limit): it is then silent and the amp model plays until another is
    // installed.
    std::uint64_t takeFailure() noexcept { return failedLoad.exchange (0); }
    bool hasFailure() const noexcept { return failedLoad.load() != 0; }

    double getHostRate() const noexcept { return hostRate; }
    int getMaxBlock() const noexcept { return maxBlock; }

private:
    bool retire (CaptureModel*) noexcept;
    void takePending() noexcept;
    // False, with out silenced, when the model failed.
    static bool runModel (CaptureModel*, const float* in, float* out, int m) noexcept;
    void runCaptures (const float* in, int m) noexcept;

    double hostRate = 48000.0;
    int maxBlock = 512;
    float fadeStep = 0.0f;

    bool wantsCapture = false;
    double sizeTarget = 1.0;
    float levelTarget = 1.0f;
    ParamSmoother level;

    CaptureModel* current = nullptr;  // owned
    CaptureModel* previous = nullptr; // owned, fading out
    float fade = 1.0f, fadeStart = 1.0f;
    bool broken = false;         // current failed: it is silent and no longer run
    bool previousSilent = false; // the fade starts from silence, not from previous
    float sourceMix = 0.0f, mixStart = 0.0f, mixEnd = 0.0f;

    std::atomic<CaptureModel*> pending { nullptr };
    std::atomic<CaptureModel*> retired[retiredCapacity] {};
    std::atomic<std::uint64_t> failedLoad { 0 };

    std::vector<float> currentOut, previousOut;
};

} // namespace vrig
