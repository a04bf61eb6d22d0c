#pragma once
// The cabinet stage of the tone engine: two microphone slots feeding the
// shared convolver, the kernel hand-off from the builder thread, the
// microphone blend and polarity, and the cabinet's low and high cut.
//
// Threads: prepare, reset, installKernelNow only while audio is stopped;
// update and process on the audio thread, which never locks, allocates or
// frees; installKernelDeferred and reclaimRetiredKernels on the builder
// thread, which frees every kernel the audio thread let go of.
#include "cabinet/CabinetConvolver.h"
#include "cabinet/ImpulseKernel.h"
#include "engine/EngineSettings.h"
#include "engine/Filters.h"

#include <atomic>
#include <memory>

namespace vrig
{

struct MicSlot
{
    ImpulseKernel* current = nullptr;  // owned
    ImpulseKernel* previous = nullptr; // owned, fading out
    float fade = 1.0f;                 // 1 = no cross-fade in progress
    std::atomic<ImpulseKernel*> pending { nullptr };
    float smoothedGain = 0.0f;
};

class CabinetStage
{
public:
    static constexpr int numSlots = 2;
    static constexpr int retiredCapacity = 32;

    CabinetStage() = default;
    ~CabinetStage();
    CabinetStage (const CabinetStage&) = delete;
    CabinetStage& operator= (const CabinetStage&) = delete;

    void prepare (double sampleRate);
    // The blend fields and the cut filters, once per audio block.
    void update (const EngineSettings&) noexcept;
    // Zero states, and fade in from silence over the 20 ms gain glide.
    void reset() noexcept;
    // in and out may be the same buffer.
    void process (const float* in, float* out, int n) noexcept;

    // Audio stopped: replaces everything the slot holds.
    void installKernelNow (int slot, std::unique_ptr<ImpulseKernel> kernel);
    // Builder thread: posts the kernel for the next block boundary; a kernel
    // still waiting there is displaced and freed.
    void installKernelDeferred (int slot, std::unique_ptr<ImpulseKernel> kernel);
    // Builder thread: frees every kernel the audio thread retired.
    void reclaimRetiredKernels();

    const MicSlot& slot (int index) const noexcept { return slots[index == 1 ? 1 : 0]; }

private:
    void updateSlots() noexcept;
    void takePending (MicSlot&) noexcept;
    void refreshSources() noexcept;
    bool retire (ImpulseKernel*) noexcept;
    void updateCutFilters (float lowCut, float highCut) noexcept;

    double sampleRate = 48000.0;
    float fadeStep = 0.0f, gainGlide = 0.0f;

    bool cabOn = true, micBOn = false, micBInvert = false;
    float micMix = 0.0f;

    CabinetConvolver convolver;
    MicSlot slots[numSlots];
    std::atomic<ImpulseKernel*> retiredKernels[retiredCapacity] {};

    Biquad lowCut, highCut;
    float appliedLowCut = -1.0f, appliedHighCut = -1.0f;
    bool lowCutOn = false, highCutOn = false;

    float scratch[CabinetConvolver::blockSize] {};
};

} // namespace vrig
