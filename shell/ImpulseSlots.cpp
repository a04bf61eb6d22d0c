/*
 * Makes the text keys by which the impulse builder spots a changed slot or blend, and mixes the
 * two built impulses for the response curve. Numbers are rounded in the keys, so changes too small
 * to alter the rounded value cause no rebuild.
 */
#include "shell/ImpulseSlots.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// Only equality of keys matters, so the rate just has to be exact enough to
// tell real sample rates apart.
juce::String rateText (double sampleRate) { return juce::String (sampleRate, 3); }
} // namespace

juce::String fileImpulseKey (int loadId, double sampleRate)
{
    // Load 3 at 48 kHz gives "U|3|48000.000". Loading the same path again takes a new loadId, so
    // the file is rebuilt even though its path is unchanged.
    return "U|" + juce::String (loadId) + "|" + rateText (sampleRate);
}

juce::String builtInImpulseKey (int cabModel, const MicSettings& mic, double arrivalDelay, double sampleRate)
{
    // The "B" prefix keeps these apart from file keys. Distance counts in tenths: 2.0 and 2.04
    // both give 20, while 2.1 gives 21.
    return "B|" + juce::String (cabModel) + "|" + juce::String (mic.type) + "|"
        + juce::String ((juce::int64) std::llround (mic.position * 1000.0)) + "|"
        + juce::String ((juce::int64) std::llround (mic.distance * 10.0)) + "|"
        + juce::String ((juce::int64) std::llround (arrivalDelay * 10.0)) + "|" + rateText (sampleRate);
}

juce::String responseMixKey (const juce::String& keyA, const juce::String& keyB, const EngineSettings& s)
{
    return keyA + "#" + keyB + "#" + (s.micBOn ? "1" : "0") + (s.micBInvert ? "1" : "0") + "#"
        + juce::String ((juce::int64) std::llround (s.micMix * 100.0));
}

std::vector<float> blendImpulses (const std::vector<float>& a, const std::vector<float>& b, const EngineSettings& s)
{
    // With B on and micMix 0.4, A gets 0.6 and B 0.4, or -0.4 when inverted.
    float gainA = 1.0f, gainB = 0.0f;
    if (s.micBOn)
    {
        gainA = 1.0f - s.micMix;
        gainB = s.micBInvert ? -s.micMix : s.micMix;
    }
    // The longer impulse sets the length, and the shorter one counts as zero beyond its end.
    std::vector<float> mix (std::max (a.size(), b.size()), 0.0f);
    for (size_t i = 0; i < a.size(); ++i)
        mix[i] += gainA * a[i];
    for (size_t i = 0; i < b.size(); ++i)
        mix[i] += gainB * b[i];
    return mix;
}

} // namespace vrig
