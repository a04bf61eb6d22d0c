/*
 * Plays the current capture and blends it with the amp model's signal in mono. A new model waits
 * in the atomic pending slot until beginBlock makes it current; the old one fades out as previous,
 * then moves to the retired list, where reclaimRetired deletes it away from the audio path.
 * beginBlock must run before process with the same m, because it sets the ends of the ramps that
 * process follows.
 */
#include "neural/CaptureStage.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

CaptureStage::~CaptureStage()
{
    reclaimRetired();
    delete pending.exchange (nullptr);
    delete previous;
    delete current;
}

void CaptureStage::prepare (double fs, int block)
{
    hostRate = fs;
    maxBlock = std::max (block, 1);
    // A full fade takes 40 ms: at 48 kHz that is 1920 samples, so a 64-sample sub-block advances
    // it by 0.033.
    fadeStep = (float) (1.0 / (0.04 * fs));
    level.c = (float) smoothingCoefficient (0.03, fs);
    currentOut.assign ((size_t) maxBlock, 0.0f);
    previousOut.assign ((size_t) maxBlock, 0.0f);
    // The waiting model is prepared as well, because reset() below picks it up at once.
    for (CaptureModel* m : { current, previous, pending.load() })
        if (m != nullptr)
            m->prepare (fs, maxBlock);
    reset();
}

void CaptureStage::update (const EngineSettings& s) noexcept
{
    wantsCapture = s.ampSource == 1;
    levelTarget = dbToGain (s.ampLevel);
}

void CaptureStage::reset() noexcept
{
    // Audio is stopped: a model waiting to be picked up starts at once,
    // without a fade.
    takePending();
    fade = fadeStart = 1.0f;
    for (CaptureModel* m : { current, previous })
        if (m != nullptr)
            m->reset();
    level.v = levelTarget;
    const bool playing = wantsCapture && current != nullptr && ! current->isEmpty() && ! broken;
    sourceMix = mixStart = mixEnd = playing ? 1.0f : 0.0f;
}

bool CaptureStage::retire (CaptureModel* model) noexcept
{
    // Claims the first empty slot. Release order publishes the audio thread's last writes to the
    // model before another thread deletes it. False means the list is full and the caller still
    // owns the model.
    for (auto& entry : retired)
    {
        CaptureModel* expected = nullptr;
        if (entry.compare_exchange_strong (expected, model, std::memory_order_release, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void CaptureStage::takePending() noexcept
{
    if (pending.load (std::memory_order_acquire) == nullptr)
        return;
    // A model still fading out must be retired first; when the list is
    // full, the new model waits in pending until the next sub-block.
    if (previous != nullptr)
    {
        if (! retire (previous))
            return;
        previous = nullptr;
    }
    CaptureModel* const incoming = pending.exchange (nullptr, std::memory_order_acq_rel);
    // installDeferred can swap the slot between the first look and the exchange, even to null, so
    // the result is checked again.
    if (incoming == nullptr)
        return;
    broken = false;
    if (current == nullptr || current->isEmpty() || sourceMix <= 0.0f)
    {
        // Nothing of the old capture is heard: no cross-fade needed.
        if (current != nullptr && ! retire (current))
            previous = current; // retired at a later boundary
        current = incoming;
        fade = 1.0f;
        return;
    }
    previous = current;
    current = incoming;
    fade = 0.0f;
}

void CaptureStage::beginBlock (int m) noexcept
{
    takePending();

    const float step = fadeStep * (float) m;
    // Keeps the ramp's start for runCaptures. In the sub-block where fade reaches 1 the old model
    // is still needed, so it is retired at a later call, once fade was already 1 on entry.
    fadeStart = fade;
    if (fade < 1.0f)
        fade = std::min (1.0f, fade + step);
    else if (previous != nullptr && retire (previous))
        previous = nullptr;

    const bool playable = current != nullptr && ! current->isEmpty() && ! broken;
    const float target = wantsCapture && playable ? 1.0f : 0.0f;
    mixStart = sourceMix;
    // Moves towards the target by at most one step and stops on it: 0.98 with a step of 0.033
    // gives 1, not 1.013.
    sourceMix = target > sourceMix ? std::min (target, sourceMix + step) : std::max (target, sourceMix - step);
    mixEnd = sourceMix;
}

void CaptureStage::runCaptures (const float* in, int m) noexcept
{
    float* out = currentOut.data();
    if (current != nullptr)
        current->process (in, out, m);
    else
        std::fill (out, out + m, 0.0f);

    if (previous != nullptr && fadeStart < 1.0f)
    {
        previous->process (in, previousOut.data(), m);
        const float delta = (fade - fadeStart) / (float) m;
        for (int i = 0; i < m; ++i)
        {
            // i + 1 makes the last sample land on fade, where the next sub-block's ramp begins, so
            // no value is repeated at the boundary.
            const float g = fadeStart + delta * (float) (i + 1);
            out[i] = previousOut[(size_t) i] + (out[i] - previousOut[(size_t) i]) * g;
        }
    }

    // A capture whose output is no longer a number is dropped: this block's
    // capture part goes silent and the amp model takes over.
    float probe = 0.0f;
    // A finite sample times zero is 0, while NaN or infinity gives NaN, which then stays in the
    // sum. One test after the loop therefore covers the whole sub-block.
    for (int i = 0; i < m; ++i)
        probe += out[i] * 0.0f;
    if (! std::isfinite (probe) || broken)
    {
        std::fill (out, out + m, 0.0f);
        // broken holds until another model is installed, so failed is raised once per failing
        // model rather than on every sub-block.
        if (! broken)
            failed.store (true);
        broken = true;
    }
}

void CaptureStage::process (const float* captureIn, float* mono, int m) noexcept
{
    runCaptures (captureIn, m);
    const float* capture = currentOut.data();
    const float delta = (mixEnd - mixStart) / (float) m;
    const bool modelHeard = runsModel();
    for (int i = 0; i < m; ++i)
    {
        const float c = capture[i] * level.step (levelTarget);
        const float w = mixStart + delta * (float) (i + 1);
        mono[i] = modelHeard ? mono[i] + (c - mono[i]) * w : c;
    }
}

// Deletes and prepares models directly, so it must not overlap with beginBlock or process. The new
// model starts without a cross-fade.
void CaptureStage::installNow (std::unique_ptr<CaptureModel> model)
{
    delete pending.exchange (nullptr);
    delete previous;
    delete current;
    previous = nullptr;
    current = model.release();
    if (current != nullptr)
        current->prepare (hostRate, maxBlock);
    fade = fadeStart = 1.0f;
    broken = false;
}

void CaptureStage::installDeferred (std::unique_ptr<CaptureModel> model)
{
    // A model not yet picked up is replaced and deleted here; the exchange gives each pointer to
    // exactly one side. The caller must have prepared the new model, as takePending does not.
    delete pending.exchange (model.release(), std::memory_order_acq_rel);
}

void CaptureStage::reclaimRetired()
{
    // Emptying a slot also makes it available to retire again.
    for (auto& entry : retired)
        delete entry.exchange (nullptr, std::memory_order_acq_rel);
}

} // namespace vrig
