// One pass of the impulse builder: rebuilds the kernel of every microphone
// slot whose key changed, then refreshes the response curve for the editor.
// Runs on the builder thread, and during prepare with the audio stopped.
#include "shell/CabinetImpulses.h"
#include "shell/ImpulseFiles.h"

#include "cabinet/ImpulseResampler.h"

#include <cmath>

namespace vrig
{
namespace
{
constexpr int kernelBlockSize = 128;

// Only the first half second of an impulse survives conditioning, so only
// the source samples that reach into it are resampled: the kept part comes
// out the same, at a quarter of the cost for a two-second file.
std::vector<float> resampleForKernel (const std::vector<float>& x, double sourceRate, double sampleRate)
{
    if (! (sourceRate > 0.0) || std::fabs (sourceRate - sampleRate) < 0.5)
        return resampleImpulse (x, sourceRate, sampleRate);
    const double ratio = sampleRate / sourceRate;
    const double kept = std::max (keptImpulseSeconds * sampleRate, 64.0);
    // The interpolator's half-width in source samples, and a margin.
    const double reach = resampleHalfWidth (sourceRate, sampleRate) + 2.0;
    const double needed = std::floor (kept / ratio) + reach + 1.0;
    if (needed >= (double) x.size())
        return resampleImpulse (x, sourceRate, sampleRate);
    return resampleImpulse (std::vector<float> (x.begin(), x.begin() + (std::ptrdiff_t) needed), sourceRate,
                            sampleRate);
}
} // namespace

void CabinetImpulses::rebuildImpulses (bool immediate)
{
    const juce::ScopedLock buildScope (buildLock);
    cabinet.reclaimRetiredKernels();
    // Unprepared, the kernels would be built for a rate nothing plays at: only
    // the response curve is wanted then, and the first preparation builds
    // every kernel afresh for its rate.
    const bool prepared = builderSampleRate > 0.0;
    if (! prepared && ! responseWanted.load())
        return;
    const double fs = prepared ? builderSampleRate : unpreparedCurveRate;

    EngineSettings s;
    snapshotSettings (rawParameters, s);

    std::array<juce::String, numImpulseSlots> keys;
    int loadIds[numImpulseSlots] {};
    {
        const juce::ScopedLock impulseScope (impulseLock);
        keys = slotKeys;
        for (int i = 0; i < numImpulseSlots; ++i)
            loadIds[i] = slots[(size_t) i].loadId;
    }

    // "IR File" with nothing loaded falls back to the built-in microphone.
    const bool useFile[numImpulseSlots] = { s.micASource == 1 && loadIds[0] > 0, s.micBSource == 1 && loadIds[1] > 0 };
    const auto delays = computeArrivalDelays (fs, s.micADist, s.micBDist, s.micBOn, ! useFile[0] && ! useFile[1]);

    bool rebuilt = false;
    for (int i = 0; i < numImpulseSlots; ++i)
    {
        const auto mic = micSettingsFor (s, i);
        const double delay = i == 0 ? delays.micA : delays.micB;
        const auto key = useFile[i] ? fileImpulseKey (loadIds[i], fs) : builtInImpulseKey (s.cabModel, mic, delay, fs);
        if (key == keys[(size_t) i])
            continue;

        std::vector<float> impulse;
        if (useFile[i])
        {
            std::vector<float> samples;
            double sourceRate = 0.0;
            {
                const juce::ScopedLock impulseScope (impulseLock);
                const auto& slot = slots[(size_t) i];
                // Replaced or cleared since the keys were read: the next
                // pass builds what the slot holds then.
                if (slot.loadId != loadIds[i])
                    continue;
                samples = slot.samples;
                sourceRate = slot.sourceRate;
            }
            impulse = resampleForKernel (samples, sourceRate, fs);
        }
        else
        {
            impulse = synthesizeCabinetImpulse (fs, s.cabModel, mic, delay);
        }

        impulse = conditionImpulse (std::move (impulse), fs, keptImpulseSeconds);
        if (impulse.empty())
            impulse = { 1.0f }; // pass-through rather than silence

        if (prepared)
        {
            auto kernel = makeKernel (impulse, kernelBlockSize);
            if (immediate)
                cabinet.installKernelNow (i, std::move (kernel));
            else
                cabinet.installKernelDeferred (i, std::move (kernel));
        }

        {
            const juce::ScopedLock impulseScope (impulseLock);
            slotKeys[(size_t) i] = key;
            builtImpulses[(size_t) i] = std::move (impulse);
        }
        keys[(size_t) i] = key;
        rebuilt = true;
    }

    const auto newMixKey = responseMixKey (keys[0], keys[1], s);
    std::vector<float> mix;
    {
        const juce::ScopedLock impulseScope (impulseLock);
        if (newMixKey == mixKey && ! rebuilt)
            return;
        mix = blendImpulses (builtImpulses[0], builtImpulses[1], s);
    }
    const auto response = analyseResponse (mix, fs);
    {
        const juce::ScopedLock impulseScope (impulseLock);
        cabResponse = response;
        mixKey = newMixKey;
    }
    ++responseVersion;
}

} // namespace vrig
