/*
 * Looks after the impulse files in the microphone slots and the thread that turns them into
 * cabinet kernels. Loading, emptying and restoring change only the slot data under the impulse
 * lock; a later builder pass picks the change up, so these callers do not wait for synthesis.
 * rebuildAllNow is the exception: it runs a pass on the calling thread when a sample rate is
 * prepared. The slot accessors hand out copies, so their results stay valid while a pass goes on.
 */
#include "shell/CabinetImpulses.h"

#include "shell/ImpulseFiles.h"

namespace vrig
{

// Rebuilds cabinet impulses in the background so that moving a microphone
// never costs the audio thread anything.
class CabinetImpulses::ImpulseBuilder : public juce::Thread
{
public:
    explicit ImpulseBuilder (CabinetImpulses& o) : juce::Thread ("Velmor-Rigmont IR builder"), owner (o) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            owner.rebuildImpulses (false);
            // The pause follows the pass, so passes start 40 ms apart plus the time each one
            // takes, unless notify or stopThread ends the wait early.
            wait (40);
        }
    }

private:
    CabinetImpulses& owner;
};

CabinetImpulses::CabinetImpulses (const std::atomic<float>* const* raw, CabinetStage& stage)
    : rawParameters (raw), cabinet (stage)
{
    cabResponse.fill (-100.0f);
    formatManager.registerBasicFormats();
}

// The builder thread uses this object through its owner reference, so it has to stop before the
// members go.
CabinetImpulses::~CabinetImpulses() { stopBuilder(); }

void CabinetImpulses::startBuilder()
{
    if (builder == nullptr)
    {
        builder = std::make_unique<ImpulseBuilder> (*this);
        builder->startThread();
    }
}

void CabinetImpulses::stopBuilder()
{
    if (builder != nullptr)
    {
        builder->stopThread (2000);
        builder.reset();
    }
}

void CabinetImpulses::requestResponseCurve()
{
    // Set before the wake-up so that the woken pass sees it. exchange returns the old value, so
    // once the flag is set further calls leave here without waking the thread.
    if (responseWanted.exchange (true))
        return;
    // The first curve comes at once rather than with the next 40 ms wake-up.
    if (builder != nullptr)
        builder->notify();
}

void CabinetImpulses::rebuildAllNow (double sampleRate)
{
    // Held through the pass below, so a builder pass cannot slip in between the new rate and the
    // cleared keys.
    const juce::ScopedLock buildScope (buildLock);
    builderSampleRate = sampleRate;
    {
        // Forget what was built, so that both slots are built afresh for
        // this rate and installed before audio starts.
        const juce::ScopedLock impulseScope (impulseLock);
        for (auto& key : slotKeys)
            key.clear();
    }
    rebuildImpulses (true);
}

juce::String CabinetImpulses::loadFile (int slot, const juce::File& file)
{
    if (! isSlot (slot))
        return "Invalid slot";

    // The slow part, reading and decoding, runs without a lock.
    ImpulseFileAudio audio;
    if (auto message = readImpulseFile (formatManager, file, audio); message.isNotEmpty())
        return message;

    const juce::ScopedLock impulseScope (impulseLock);
    auto& s = slots[(size_t) slot];
    s.path = file.getFullPathName();
    s.name = impulseDisplayName (file);
    s.samples = std::move (audio.samples);
    s.sourceRate = audio.sampleRate;
    // One counter serves both slots, and emptying a slot leaves it alone: loading slot 0, slot 1
    // and slot 0 again gives ids 1, 2 and 3, so a reload of the same path can still be told apart.
    s.loadId = ++loadCounter;
    s.unavailable = {};
    return {};
}

void CabinetImpulses::emptySlot (int slot)
{
    if (! isSlot (slot))
        return;
    const juce::ScopedLock impulseScope (impulseLock);
    slots[(size_t) slot] = ImpulseSlot {};
}

void CabinetImpulses::keepUnavailable (int slot, const UnavailableFile& file)
{
    if (! isSlot (slot))
        return;
    const juce::ScopedLock impulseScope (impulseLock);
    slots[(size_t) slot] = ImpulseSlot {};
    slots[(size_t) slot].unavailable = file;
}

juce::String CabinetImpulses::getPath (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot].path : juce::String();
}

juce::String CabinetImpulses::getName (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot].name : juce::String();
}

UnavailableFile CabinetImpulses::getUnavailable (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot].unavailable : UnavailableFile {};
}

juce::String CabinetImpulses::getSavedPath (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    if (! isSlot (slot))
        return {};
    const auto& s = slots[(size_t) slot];
    // loadFile clears unavailable and keepUnavailable clears path, so at most one of them is set;
    // an emptied slot gives an empty string.
    return s.path.isNotEmpty() ? s.path : s.unavailable.path;
}

ImpulseSlot CabinetImpulses::getSlot (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot] : ImpulseSlot {};
}

std::vector<float> CabinetImpulses::getBuiltImpulse (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? builtImpulses[(size_t) slot] : std::vector<float> {};
}

ResponseCurve CabinetImpulses::getCabResponse() const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return cabResponse;
}

bool CabinetImpulses::isKernelWaiting (int slot) noexcept { return cabinet.slot (slot).pending.load() != nullptr; }

} // namespace vrig
