#include "neural/CaptureStage.h"

#include "engine/SampleGuard.h"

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
    sizeTarget = s.ampCaptureSize;
    levelTarget = dbToGain (s.ampLevel);
}

void CaptureStage::reset() noexcept
{
    // Audio is stopped, or a blown-up block is being thrown away: a model
    // waiting to be picked up starts at once, without a fade, and whatever
    // was fading out is no longer heard.
    fade = fadeStart = 1.0f;
    if (current != nullptr)
        current->reset(); // ends a change of size too
    takePending();
    fade = fadeStart = 1.0f;
    if (current != nullptr)
    {
        current->startAtSize (sizeTarget);
        current->reset();
    }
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
    // A cross-fade still heard runs to its end first: starting another from
    // the half-faded capture alone would jump.
    if (previous != nullptr && fade < 1.0f && sourceMix > 0.0f)
        return;
    // So does a change of the capture's size.
    if (current != nullptr && current->isChangingSize() && ! broken && sourceMix > 0.0f)
        return;
    // What faded out goes first; when the list is full, the new model waits
    // in pending until a later sub-block.
    if (previous != nullptr)
    {
        if (! retire (previous))
            return;
        previous = nullptr;
    }
    CaptureModel* const incoming = pending.exchange (nullptr, std::memory_order_acq_rel);
    if (incoming == nullptr)
        return;
    // The newcomer fades in from what sounds: the old capture, or silence
    // when it was empty or had failed. While no capture is heard it takes
    // over at once, and the old one is retired at the next boundary.
    previousSilent = current == nullptr || current->isEmpty() || broken;
    previous = current;
    current = incoming;
    current->startAtSize (sizeTarget);
    broken = false;
    fade = sourceMix > 0.0f ? 0.0f : 1.0f;
}

void CaptureStage::beginBlock (int m) noexcept
{
    takePending();

    const float step = fadeStep * (float) m;
    fadeStart = fade;
    if (fade < 1.0f)
        fade = std::min (1.0f, fade + step);
    else if (previous != nullptr && retire (previous))
        previous = nullptr;

    const bool playable = current != nullptr && ! current->isEmpty() && ! broken;
    const float target = wantsCapture && playable ? 1.0f : 0.0f;
    mixStart = sourceMix;
    sourceMix = target > sourceMix ? std::min (target, sourceMix + step) : std::max (target, sourceMix - step);
    mixEnd = sourceMix;

    // A change of size waits until no capture fades in or out.
    if (current != nullptr && fadeStart >= 1.0f)
        current->followSize (sizeTarget, runsCapture());
}

namespace
{
// A capture playing a guitar never leaves the range the rig's input guard
// lets in (+60 dBFS); beyond it, or not a number, its weights went wild and
// it would blow the rig up block after block.
bool isSound (const float* x, int n) noexcept
{
    int outside = 0;
    for (int i = 0; i < n; ++i)
        outside += std::fabs (x[i]) <= inputMagnitudeLimit ? 0 : 1;
    return outside == 0;
}
} // namespace

bool CaptureStage::runModel (CaptureModel* model, const float* in, float* out, int m) noexcept
{
    model->process (in, out, m);
    if (isSound (out, m))
        return true;
    std::fill (out, out + m, 0.0f);
    return false;
}

void CaptureStage::runCaptures (const float* in, int m) noexcept
{
    // A capture that fails is dropped for good: this block's part of it is
    // silent, and the fade or the amp model carries on without it.
    float* out = currentOut.data();
    if (current != nullptr && ! broken)
    {
        if (! runModel (current, in, out, m))
        {
            broken = true;
            failedLoad.store (current->getLoadId());
        }
    }
    else
    {
        std::fill (out, out + m, 0.0f);
    }

    if (fadeStart >= 1.0f)
        return;
    float* before = previousOut.data();
    if (previous != nullptr && ! previousSilent)
        previousSilent = ! runModel (previous, in, before, m);
    else
        std::fill (before, before + m, 0.0f);
    const float delta = (fade - fadeStart) / (float) m;
    for (int i = 0; i < m; ++i)
    {
        const float g = fadeStart + delta * (float) (i + 1);
        out[i] = before[i] + (out[i] - before[i]) * g;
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

void CaptureStage::installNow (std::unique_ptr<CaptureModel> model)
{
    delete pending.exchange (nullptr);
    delete previous;
    delete current;
    previous = nullptr;
    current = model.release();
    if (current != nullptr)
    {
        current->prepare (hostRate, maxBlock);
        current->startAtSize (sizeTarget);
    }
    fade = fadeStart = 1.0f;
    broken = previousSilent = false;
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
