#pragma once
// The processor's capture slot: which capture file is loaded and what the
// editor shows of it, and the loading itself. Loading runs on the caller's
// thread (message thread or state restore): the file is read and checked,
// the network built, calibrated, prepared for the engine's rate and
// prewarmed, and only then handed to the audio thread without a lock (see
// CaptureStage), which cross-fades to it.
//
// Locks: the slot lock guards the information and is held while a model is
// prepared for the engine's rate and handed over; preparation holds it
// across the engine's prepare, so no model is ever handed over for a rate
// the engine has left.
#include "neural/CaptureStage.h"
#include "shell/CaptureFiles.h"
#include "shell/UnavailableFile.h"

#include <juce_core/juce_core.h>

namespace vrig
{

struct CaptureInfo
{
    juce::String path;        // full path, empty when none is loaded
    juce::String name;        // file name without folder and extension
    juce::String description; // size and rate, e.g. "WaveNet standard, 48 kHz"
    double sampleRate = 0.0;
    CaptureMetadata metadata;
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
    // Clears the slot but keeps a restored capture it could not load.
    void keepUnavailable (const UnavailableFile&);

    CaptureInfo getInfo() const;
    juce::String getPath() const;
    UnavailableFile getUnavailable() const;
    // The path a save writes: the loaded capture's, else the unavailable one's.
    juce::String getSavedPath() const;
    bool isLoaded() const { return getPath().isNotEmpty(); }

    const juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    CaptureStage& stage;
    juce::CriticalSection lock;
    CaptureInfo info;
    UnavailableFile unavailable; // only while no capture is loaded

    JUCE_DECLARE_NON_COPYABLE (CaptureSlot)
};

} // namespace vrig
