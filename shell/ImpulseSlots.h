#pragma once
// The two microphone impulse slots and the keys that tell the impulse
// builder what each built impulse was made from. A slot is rebuilt only when
// its key changes, so the keys must capture everything that shapes it.
#include "cabinet/CabinetSynthesis.h"
#include "engine/EngineSettings.h"
#include "shell/UnavailableFile.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vrig
{

constexpr int numImpulseSlots = 2; // 0 = microphone A, 1 = microphone B

// A loaded impulse file, mono at the file's own rate.
struct ImpulseSlot
{
    juce::String path; // full path of the file
    juce::String name; // file name without folder and extension
    std::vector<float> samples;
    double sourceRate = 0.0;
    int loadId = 0; // 0 = no file, else the load counter's value at loading
    // A restored file that could not be loaded; the slot then holds no file.
    UnavailableFile unavailable;
};

juce::String fileImpulseKey (int loadId, double sampleRate);
juce::String builtInImpulseKey (int cabModel, const MicSettings&, double arrivalDelay, double sampleRate);

// Identifies the blend behind the response curve.
juce::String responseMixKey (const juce::String& keyA, const juce::String& keyB, const EngineSettings&);

// Microphone A and B summed with the blend's gains, as the editor's response
// curve shows them.
std::vector<float> blendImpulses (const std::vector<float>& a, const std::vector<float>& b, const EngineSettings&);

} // namespace vrig
