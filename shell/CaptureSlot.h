#pragma once
// The processor's capture slot: which capture file is loaded and what the
// editor shows of it, and the loading itself. Loading runs on the caller's
// thread (message thread or state restore): the file is read and checked,
// the network built, calibrated, prepared for the engine's rate and
// prewarmed, and only then handed to the audio thread without a lock (see
// CaptureStage), which cross-fades to it.
//
// Locks: the hand-over lock is held while a model goes to the stage, and by
// the engine's preparation (on whatever thread the host prepares) across
// the stage's prepare, so no model is ever handed over for a rate or block
// size the stage has left. A model is prepared and prewarmed without any
// lock, so neither a host's preparation nor the editor ever waits for a
// warm-up; when the stage was prepared anew meanwhile, it is prepared again.
// The information lock guards what the editor reads and is held only for a
// copy; it is taken after the hand-over lock, never before.
#include "neural/CaptureStage.h"
#include "shell/CaptureFiles.h"
#include "shell/UnavailableFile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace vrig
{

struct CaptureInfo
{
    juce::String path;        // full path, empty when none is loaded
    juce::String name;        // file name without folder and extension
    juce::String description; // size and rate, e.g. "WaveNet standard, 48 kHz"
    double sampleRate = 0.0;
    CaptureMetadata metadata;
    // A capture in several sizes: the size values where what plays changes
    // (see CaptureSizePlan.h) and the description of each range, naming
    // what plays there, e.g. "WaveNet A2, 48 kHz, submodel 1 of 2"; both
    // empty for a capture that plays at one size.
    std::vector<double> sizeBreakpoints;
    juce::StringArray sizeDescriptions;

    bool hasSizes() const noexcept { return sizeDescriptions.size() > 1; }
    // The description at a size value from 0 to 1, naming what plays there
    // ("" for a capture of one size).
    juce::String describeSizeAt (double size) const;
};

// The rig's reference for calibrated captures: a 0 dBFS sine at the input
// stands for this many dBu at the gear's input (the reference player's
// default), and a calibrated capture's output is brought to this RMS level
// for the trainer's standard input.
constexpr double rigInputLevelDbu = 12.0;
constexpr double captureTargetLoudnessDb = -18.0;

struct CaptureGains
{
    double inputDb = 0.0, outputDb = 0.0;
};
CaptureGains calibrationFor (const CaptureMetadata&);

class CaptureSlot
{
public:
    explicit CaptureSlot (CaptureStage& target) : stage (target) {}

    // Returns "" or the message to show; on failure nothing changes.
    juce::String load (const juce::File&);
    void clear();
    // Clears the slot if the capture of that load (CaptureModel::getLoadId)
    // is still the one loaded, returning what it held; otherwise returns an
    // empty info and changes nothing.
    CaptureInfo clearIfLoaded (std::uint64_t loadId);
    // Clears the slot but keeps a restored capture it could not load.
    void keepUnavailable (const UnavailableFile&);

    CaptureInfo getInfo() const;
    juce::String getPath() const;
    UnavailableFile getUnavailable() const;
    // The path a save writes: the loaded capture's, else the unavailable one's.
    juce::String getSavedPath() const;
    bool isLoaded() const { return getPath().isNotEmpty(); }
    // The loaded capture's rate, 0 when none: read without a lock.
    double getLoadedRate() const noexcept { return loadedRate.load(); }
    // The last capture loaded, kept when it is cleared or fails ("" before
    // the first).
    juce::String getLastPath() const;

    // Held by the engine's preparation: see the locks above.
    const juce::CriticalSection& getHandoverLock() const noexcept { return handoverLock; }

private:
    void emptyStage();

    CaptureStage& stage;
    juce::CriticalSection handoverLock, infoLock;
    std::uint64_t loadCounter = 0, loadedId = 0; // guarded by handoverLock; 0 = none
    std::atomic<double> loadedRate { 0.0 };
    CaptureInfo info;            // guarded by infoLock
    juce::String lastPath;       // guarded by infoLock
    UnavailableFile unavailable; // guarded by infoLock; only while no capture is loaded

    JUCE_DECLARE_NON_COPYABLE (CaptureSlot)
};

} // namespace vrig
