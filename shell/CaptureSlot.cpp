/*
 * Turns a capture file into a model on the stage and keeps what the editor shows in step with it.
 * Loading first does the work that can fail or take long, then publishes model, id, rate and
 * information under the hand-over lock. Clearing goes through emptyStage, which puts a model
 * without networks in place of the loaded one.
 */
#include "shell/CaptureSlot.h"

#include "neural/CaptureSizePlan.h"

#include <cmath>

namespace vrig
{

CaptureGains calibrationFor (const CaptureMetadata& m)
{
    // As the format's documentation describes: the input is raised or cut so
    // that the rig's reference level reaches the gear at the level it was
    // captured with, and the output is normalised by the capture's loudness.
    CaptureGains gains;
    // A capture made at 18 dBu gets 12 - 18 = -6 dB at the input, and a loudness of -24 dB gives
    // -18 + 24 = +6 dB at the output. A missing value leaves its gain at 0 dB.
    if (m.inputLevelDbu)
        gains.inputDb = rigInputLevelDbu - *m.inputLevelDbu;
    if (m.loudness)
        gains.outputDb = captureTargetLoudnessDb - *m.loudness;
    return gains;
}

juce::String CaptureInfo::describeSizeAt (double size) const
{
    return hasSizes() ? sizeDescriptions[(int) sizeIndexAt (sizeBreakpoints, size)] : juce::String();
}

juce::String CaptureSlot::load (const juce::File& file)
{
    CaptureFile capture;
    if (auto message = readCaptureFile (file, capture); message.isNotEmpty())
        return message;

    const auto gains = calibrationFor (capture.metadata);
    const auto sizes = planCaptureSizes (capture.blueprint);
    // The gains become amplitude factors: -6 dB is about 0.5.
    auto model = std::make_unique<CaptureModel> (
        buildPlannedNetworks (capture.blueprint, sizes), sizes.breakpoints, capture.blueprint.sampleRate,
        (float) std::pow (10.0, gains.inputDb / 20.0), (float) std::pow (10.0, gains.outputDb / 20.0));

    CaptureInfo loaded;
    loaded.path = file.getFullPathName();
    loaded.name = captureDisplayName (file);
    loaded.description = describeCapture (capture);
    loaded.sampleRate = capture.blueprint.sampleRate;
    loaded.metadata = capture.metadata;
    if (sizes.count() > 1)
    {
        loaded.sizeBreakpoints = sizes.breakpoints;
        for (const double size : sizes.sizes)
            loaded.sizeDescriptions.add (describeCapture (capture, size));
    }

    for (;;)
    {
        double rate = 0.0;
        int block = 0;
        {
            const juce::ScopedLock scope (handoverLock);
            rate = stage.getHostRate();
            block = stage.getMaxBlock();
        }
        model->prepare (rate, block);

        const juce::ScopedLock scope (handoverLock);
        // Continuing leaves the scope and so releases the lock before the next warm-up.
        if (rate != stage.getHostRate() || block != stage.getMaxBlock())
            continue; // the host prepared the engine anew meanwhile
        // Counting starts at 1, which keeps 0 free for an empty slot. The model must get its id
        // before the move below gives it away.
        loadedId = ++loadCounter;
        model->setLoadId (loadedId);
        loadedRate = loaded.sampleRate;
        stage.reclaimRetired();
        stage.installDeferred (std::move (model));
        const juce::ScopedLock infoScope (infoLock);
        info = std::move (loaded);
        lastPath = info.path;
        unavailable = {};
        return {};
    }
}

// The caller holds handoverLock. lastPath stays, so it still names the capture just dropped.
void CaptureSlot::emptyStage()
{
    stage.reclaimRetired();
    // An empty slot needs no replacement, so clearing twice hands over only one empty model.
    if (loadedId != 0)
        stage.installDeferred (std::make_unique<CaptureModel> (nullptr, 48000.0, 1.0f, 1.0f));
    loadedId = 0;
    loadedRate = 0.0;
    const juce::ScopedLock infoScope (infoLock);
    info = {};
    unavailable = {};
}

void CaptureSlot::clear()
{
    const juce::ScopedLock scope (handoverLock);
    emptyStage();
}

void CaptureSlot::keepUnavailable (const UnavailableFile& file)
{
    const juce::ScopedLock scope (handoverLock);
    emptyStage();
    const juce::ScopedLock infoScope (infoLock);
    // Stored last, because emptyStage resets this field.
    unavailable = file;
}

CaptureInfo CaptureSlot::clearIfLoaded (std::uint64_t loadId)
{
    const juce::ScopedLock scope (handoverLock);
    // Zero is refused separately, since it would match the loadedId of an empty slot.
    if (loadId == 0 || loadId != loadedId)
        return {};
    // Copied before emptyStage wipes it.
    auto dropped = getInfo();
    emptyStage();
    return dropped;
}

CaptureInfo CaptureSlot::getInfo() const
{
    const juce::ScopedLock scope (infoLock);
    return info;
}

juce::String CaptureSlot::getPath() const
{
    const juce::ScopedLock scope (infoLock);
    return info.path;
}

UnavailableFile CaptureSlot::getUnavailable() const
{
    const juce::ScopedLock scope (infoLock);
    return unavailable;
}

juce::String CaptureSlot::getSavedPath() const
{
    const juce::ScopedLock scope (infoLock);
    return info.path.isNotEmpty() ? info.path : unavailable.path;
}

juce::String CaptureSlot::getLastPath() const
{
    const juce::ScopedLock scope (infoLock);
    return lastPath;
}

} // namespace vrig
