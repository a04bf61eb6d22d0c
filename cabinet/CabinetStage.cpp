#include "cabinet/CabinetStage.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// The cut filters use the Butterworth Q rounded to four places.
constexpr double cutQ = 0.7071;
} // namespace

CabinetStage::~CabinetStage()
{
    reclaimRetiredKernels();
    for (auto& s : slots)
    {
        delete s.current;
        delete s.previous;
        delete s.pending.exchange (nullptr, std::memory_order_acq_rel);
    }
}

void CabinetStage::prepare (double fs)
{
    sampleRate = fs;
    constexpr double b = CabinetConvolver::blockSize;
    fadeStep = (float) (b / (0.04 * fs));
    gainGlide = (float) std::exp (-b / (0.02 * fs));
    convolver.prepare (fs);
    appliedLowCut = appliedHighCut = -1.0f;
    lowCutOn = highCutOn = false;
    setIdentity (lowCut);
    setIdentity (highCut);
    lowCut.reset();
    highCut.reset();
}

void CabinetStage::update (const EngineSettings& s) noexcept
{
    cabOn = s.cabOn;
    micBOn = s.micBOn;
    micBInvert = s.micBInvert;
    micMix = s.micMix;
    updateCutFilters (s.cabLowCut, s.cabHighCut);
}

void CabinetStage::updateCutFilters (float low, float high) noexcept
{
    if (std::fabs (low - appliedLowCut) > 0.5f)
    {
        lowCutOn = low > 20.5f;
        if (lowCutOn)
            designHighPass (lowCut, sampleRate, low, cutQ);
        else
            setIdentity (lowCut);
        appliedLowCut = low;
    }
    if (std::fabs (high - appliedHighCut) > 0.5f)
    {
        highCutOn = high < 19999.0f;
        if (highCutOn)
            designLowPass (highCut, sampleRate, high, cutQ);
        else
            setIdentity (highCut);
        appliedHighCut = high;
    }
}

void CabinetStage::reset() noexcept
{
    convolver.reset();
    lowCut.reset();
    highCut.reset();
    for (auto& s : slots)
        s.smoothedGain = 0.0f;
    updateSlots();
    convolver.recomputeMixedHead();
}

void CabinetStage::process (const float* in, float* out, int n) noexcept
{
    for (int done = 0; done < n;)
    {
        const int count = convolver.processRun (in + done, scratch, n - done);
        if (cabOn && (lowCutOn || highCutOn))
        {
            for (int i = 0; i < count; ++i)
                out[done + i] = (float) highCut.process ((float) lowCut.process (scratch[i]));
        }
        else if (cabOn)
        {
            // Both cuts at their ends are identities whose states stay at
            // zero: the convolution passes as it is.
            std::copy (scratch, scratch + count, out + done);
        }
        else if (out != in)
        {
            // The convolution keeps running so that switching back is instant.
            std::copy (in + done, in + done + count, out + done);
        }
        done += count;

        if (convolver.blockComplete())
        {
            updateSlots();
            convolver.runBlockStep();
        }
    }
}

// A kernel the audio thread no longer needs goes into the first free entry
// of the retired list. When all entries are taken it is not dropped: the
// caller keeps holding it and tries again at the next block boundary.
bool CabinetStage::retire (ImpulseKernel* kernel) noexcept
{
    for (auto& entry : retiredKernels)
    {
        ImpulseKernel* expected = nullptr;
        if (entry.compare_exchange_strong (expected, kernel, std::memory_order_release, std::memory_order_relaxed))
            return true;
    }
    return false;
}

void CabinetStage::takePending (MicSlot& s) noexcept
{
    if (s.pending.load (std::memory_order_acquire) == nullptr)
        return;

    // Taking a kernel during a cross-fade drops the one fading out; if it
    // cannot be retired yet, the new kernel waits in pending (the builder
    // never clears it, so it is still there next time).
    if (s.previous != nullptr)
    {
        if (! retire (s.previous))
            return;
        s.previous = nullptr;
    }

    ImpulseKernel* const incoming = s.pending.exchange (nullptr, std::memory_order_acq_rel);
    if (incoming == nullptr)
        return;
    if (s.current == nullptr)
    {
        s.current = incoming;
        s.fade = 1.0f;
    }
    else
    {
        s.previous = s.current;
        s.current = incoming;
        s.fade = 0.0f;
    }
}

void CabinetStage::updateSlots() noexcept
{
    for (auto& s : slots)
    {
        takePending (s);
        if (s.fade < 1.0f)
            s.fade = std::min (1.0f, s.fade + fadeStep);
        if (s.fade >= 1.0f && s.previous != nullptr && retire (s.previous))
            s.previous = nullptr;
    }

    float gainA = 1.0f, gainB = 0.0f;
    if (micBOn && slots[1].current != nullptr)
    {
        const float m = std::clamp (micMix, 0.0f, 1.0f);
        const float polarity = micBInvert ? -1.0f : 1.0f;
        gainA = 1.0f - m;
        gainB = m * polarity;
        if (slots[0].current == nullptr)
        {
            gainA = 0.0f;
            gainB = polarity;
        }
    }

    slots[0].smoothedGain = (slots[0].smoothedGain - gainA) * gainGlide + gainA;
    slots[1].smoothedGain = (slots[1].smoothedGain - gainB) * gainGlide + gainB;
    refreshSources();
}

void CabinetStage::refreshSources() noexcept
{
    for (int i = 0; i < numSlots; ++i)
    {
        const MicSlot& s = slots[i];
        convolver.setSource (2 * i, s.current, s.fade * s.smoothedGain);
        convolver.setSource (2 * i + 1, s.previous, (1.0f - s.fade) * s.smoothedGain);
    }
}

void CabinetStage::installKernelNow (int index, std::unique_ptr<ImpulseKernel> kernel)
{
    if (index < 0 || index >= numSlots)
        return;
    MicSlot& s = slots[index];
    delete s.pending.exchange (nullptr, std::memory_order_acq_rel);
    delete s.previous;
    delete s.current;
    s.previous = nullptr;
    s.current = kernel.release();
    s.fade = 1.0f;
    // The convolver must not keep pointers to what was just freed.
    refreshSources();
    convolver.recomputeMixedHead();
}

void CabinetStage::installKernelDeferred (int index, std::unique_ptr<ImpulseKernel> kernel)
{
    if (index < 0 || index >= numSlots)
        return;
    delete slots[index].pending.exchange (kernel.release(), std::memory_order_acq_rel);
}

void CabinetStage::reclaimRetiredKernels()
{
    for (auto& entry : retiredKernels)
        delete entry.exchange (nullptr, std::memory_order_acq_rel);
}

} // namespace vrig
