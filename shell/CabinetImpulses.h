#pragma once
// The cabinet's impulse responses: the two microphone slots with their
// loaded files, the keys of what was last built, the builder thread that
// keeps the convolution kernels in step with the parameters, and the
// response curve the editor draws.
//
// Thread contract
// - Builder thread: wakes every 40 ms and runs rebuildImpulses (false).
//   Started by startBuilder, stopped by stopBuilder or the destructor.
//   Until the first preparation a pass does nothing, or, once an editor
//   asked for the response curve, builds the impulses for the curve alone.
// - Preparation (audio stopped): holds getBuildLock() across the engine's
//   preparation and calls rebuildAllNow, which builds both slots for the
//   new rate and installs them at once.
// - Message thread (or whichever thread restores a state): loadFile,
//   emptySlot and every accessor. They take only the impulse lock, never
//   for longer than a copy, so the editor never waits for a build.
// - Audio thread: never calls in here and takes neither lock; kernels reach
//   it through the cabinet stage's atomic hand-off.
// Locks: the build lock serialises passes and preparation and is held for a
// whole pass, synthesis included; the impulse lock guards the slots, keys,
// built impulses and response curve. The build lock is always taken first.
// Both are re-entrant, so preparation may run a pass while holding the
// build lock.
#include "cabinet/CabinetStage.h"
#include "cabinet/ImpulseConditioning.h"
#include "shell/ImpulseSlots.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <memory>

namespace vrig
{

class CabinetImpulses
{
public:
    // Both the raw parameter values and the cabinet stage must outlive this
    // object; the values are read only once the builder runs.
    CabinetImpulses (const std::atomic<float>* const* rawParameters, CabinetStage& cabinet);
    ~CabinetImpulses();

    void startBuilder();
    // Asks the builder thread to finish and waits up to two seconds for it.
    void stopBuilder();

    // Preparation: hold this lock across the engine's preparation and the
    // call to rebuildAllNow, so that no pass runs in between.
    const juce::CriticalSection& getBuildLock() const noexcept { return buildLock; }
    // Forgets what was built and builds both slots for the new rate,
    // installing the kernels at once. Audio must be stopped.
    void rebuildAllNow (double sampleRate);

    // One builder pass: rebuilds every slot whose key changed and refreshes
    // the response curve. With immediate set the kernels are installed at
    // once (audio stopped), otherwise handed over to the audio thread.
    void rebuildImpulses (bool immediate);

    // Reads a file into a slot. Returns "" or the message to show; on
    // failure the slot keeps what it had.
    juce::String loadFile (int slot, const juce::File& file);
    // Forgets the slot's file.
    void emptySlot (int slot);
    // Empties the slot but keeps a restored file it could not load.
    void keepUnavailable (int slot, const UnavailableFile& file);

    // Copies taken under the impulse lock.
    juce::String getPath (int slot) const;
    juce::String getName (int slot) const;
    UnavailableFile getUnavailable (int slot) const;
    // The path a save writes: the loaded file's, else the unavailable one's.
    juce::String getSavedPath (int slot) const;
    ImpulseSlot getSlot (int slot) const;
    std::vector<float> getBuiltImpulse (int slot) const;
    ResponseCurve getCabResponse() const;
    // Bumped after every change of the response curve.
    int getResponseVersion() const noexcept { return responseVersion.load(); }
    // Asked by an open editor: until the first preparation the builder keeps
    // the response curve current at the default rate, without installing any
    // kernel, so the display shows the real cabinet even with no audio device.
    void requestResponseCurve();
    // Whether a kernel the builder handed over still waits for the audio thread.
    bool isKernelWaiting (int slot) noexcept;

    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    static bool isSlot (int slot) noexcept { return slot >= 0 && slot < numImpulseSlots; }

private:
    class ImpulseBuilder;

    const std::atomic<float>* const* rawParameters;
    CabinetStage& cabinet;

    juce::CriticalSection impulseLock, buildLock;
    double builderSampleRate = 0.0; // guarded by buildLock; 0 until the first preparation
    // Before the first preparation a pass only runs for the response curve,
    // once an editor asked for it, at the rate the engine starts at.
    static constexpr double unpreparedCurveRate = 48000.0;
    std::atomic<bool> responseWanted { false };

    // Guarded by impulseLock, except the atomic version.
    std::array<ImpulseSlot, numImpulseSlots> slots;
    std::array<juce::String, numImpulseSlots> slotKeys; // empty = nothing built
    std::array<std::vector<float>, numImpulseSlots> builtImpulses;
    juce::String mixKey;
    ResponseCurve cabResponse;
    std::atomic<int> responseVersion { 0 };
    int loadCounter = 0;

    juce::AudioFormatManager formatManager;

    std::unique_ptr<ImpulseBuilder> builder;

    JUCE_DECLARE_NON_COPYABLE (CabinetImpulses)
};

} // namespace vrig
