#include "shell/CaptureSlot.h"

#include <cmath>

namespace vrig
{

CaptureGains calibrationFor (const CaptureMetadata& m)
{
    // As the format's documentation describes: the input is raised or cut so
    // that the rig's reference level reaches the gear at the level it was
    // captured with, and the output is normalised by the capture's loudness.
    CaptureGains gains;
    if (m.inputLevelDbu)
        gains.inputDb = rigInputLevelDbu - *m.inputLevelDbu;
    if (m.loudness)
        gains.outputDb = captureTargetLoudnessDb - *m.loudness;
    return gains;
}

juce::String CaptureSlot::load (const juce::File& file)
{
    CaptureFile capture;
    if (auto message = readCaptureFile (file, capture); message.isNotEmpty())
        return message;

    const auto gains = calibrationFor (capture.metadata);
    auto model = std::make_unique<CaptureModel> (buildNeuralNetwork (capture.blueprint), capture.blueprint.sampleRate,
                                                 (float) std::pow (10.0, gains.inputDb / 20.0),
                                                 (float) std::pow (10.0, gains.outputDb / 20.0));

    CaptureInfo loaded;
    loaded.path = file.getFullPathName();
    loaded.name = captureDisplayName (file);
    loaded.description = describeCapture (capture);
    loaded.sampleRate = capture.blueprint.sampleRate;
    loaded.metadata = capture.metadata;

    const juce::ScopedLock scope (lock);
    model->prepare (stage.getHostRate(), stage.getMaxBlock());
    stage.reclaimRetired();
    stage.installDeferred (std::move (model));
    info = std::move (loaded);
    unavailable = {};
    return {};
}

void CaptureSlot::clear()
{
    const juce::ScopedLock scope (lock);
    stage.reclaimRetired();
    if (info.path.isNotEmpty())
        stage.installDeferred (std::make_unique<CaptureModel> (nullptr, 48000.0, 1.0f, 1.0f));
    info = {};
    unavailable = {};
}

void CaptureSlot::keepUnavailable (const UnavailableFile& file)
{
    const juce::ScopedLock scope (lock);
    clear();
    unavailable = file;
}

CaptureInfo CaptureSlot::getInfo() const
{
    const juce::ScopedLock scope (lock);
    return info;
}

juce::String CaptureSlot::getPath() const
{
    const juce::ScopedLock scope (lock);
    return info.path;
}

UnavailableFile CaptureSlot::getUnavailable() const
{
    const juce::ScopedLock scope (lock);
    return unavailable;
}

juce::String CaptureSlot::getSavedPath() const
{
    const juce::ScopedLock scope (lock);
    return info.path.isNotEmpty() ? info.path : unavailable.path;
}

} // namespace vrig
