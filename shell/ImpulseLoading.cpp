// Impulse files in the microphone slots: loading, clearing and the
// accessors the editor and the state use. The slow part (reading and
// decoding) runs without locks; only the final store takes the impulse lock.
#include "shell/ImpulseFiles.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
bool isSlot (int slot) noexcept { return slot >= 0 && slot < numImpulseSlots; }
const char* sourceParameterFor (int slot) noexcept { return slot == 0 ? "micASource" : "micBSource"; }
constexpr float builtInSource = 0.0f, fileSource = 1.0f;
} // namespace

void RigmontProcessor::setParameterNotifyingHost (const char* id, float value)
{
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::String RigmontProcessor::loadImpulseFile (int slot, const juce::File& file)
{
    if (! isSlot (slot))
        return "Invalid slot";

    ImpulseFileAudio audio;
    if (auto message = readImpulseFile (formatManager, file, audio); message.isNotEmpty())
        return message;

    {
        const juce::ScopedLock impulseScope (impulseLock);
        auto& s = slots[(size_t) slot];
        s.path = file.getFullPathName();
        s.name = impulseDisplayName (file);
        s.samples = std::move (audio.samples);
        s.sourceRate = audio.sampleRate;
        s.loadId = ++loadCounter;
    }

    // The user hears the file at once: its microphone switches to it, and
    // microphone B is switched on for its slot.
    setParameterNotifyingHost (sourceParameterFor (slot), fileSource);
    if (slot == 1)
        setParameterNotifyingHost ("micBOn", 1.0f);
    return {};
}

void RigmontProcessor::emptyImpulseSlot (int slot)
{
    if (! isSlot (slot))
        return;
    const juce::ScopedLock impulseScope (impulseLock);
    slots[(size_t) slot] = ImpulseSlot {};
}

void RigmontProcessor::clearImpulseSlot (int slot)
{
    if (! isSlot (slot))
        return;
    emptyImpulseSlot (slot);
    setParameterNotifyingHost (sourceParameterFor (slot), builtInSource);
}

juce::String RigmontProcessor::getImpulsePath (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot].path : juce::String();
}

juce::String RigmontProcessor::getImpulseName (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot].name : juce::String();
}

ImpulseSlot RigmontProcessor::getImpulseSlot (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? slots[(size_t) slot] : ImpulseSlot {};
}

std::vector<float> RigmontProcessor::getBuiltImpulse (int slot) const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return isSlot (slot) ? builtImpulses[(size_t) slot] : std::vector<float> {};
}

ResponseCurve RigmontProcessor::getCabResponse() const
{
    const juce::ScopedLock impulseScope (impulseLock);
    return cabResponse;
}

bool RigmontProcessor::isKernelWaiting (int slot) noexcept
{
    return engine.getCabinet().slot (slot).pending.load() != nullptr;
}

} // namespace vrig
