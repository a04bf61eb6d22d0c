#pragma once
// The plug-in's audio processor: the only object the host talks to. It owns
// the parameters, the tone engine, the chain order, the cabinet impulses
// with their builder thread, and the lock-free channels that feed the
// editor. The saved state, the factory programs and the user presets are
// worked out in PluginState.h, Programs.h and UserPresets.h.
#include "engine/ToneEngine.h"
#include "shell/AbCompare.h"
#include "shell/AudioSideWatch.h"
#include "shell/CabinetImpulses.h"
#include "shell/CaptureSlot.h"
#include "shell/ChainOrder.h"
#include "shell/EditAnnouncer.h"
#include "shell/EditHistory.h"
#include "shell/MidiControl.h"
#include "shell/ParameterState.h"
#include "shell/Parameters.h"
#include "shell/PluginState.h"
#include "shell/ParameterAnnouncer.h"
#include "shell/PresetMenuOrder.h"
#include "shell/TapFifo.h"
#include "shell/UserPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vrig
{

class RigmontProcessor : public juce::AudioProcessor
{
public:
    RigmontProcessor();
    ~RigmontProcessor() override;

    const juce::String getName() const override { return "Velmor-Rigmont"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 5.0; }
    // MIDI in: controllers bound to parameters and program changes choosing
    // presets (see MidiControl).
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    // A program chosen off the message thread reads back at once, while it waits.
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Chain order: any thread reads, the message thread writes.
    ChainOrder getChainOrder() const noexcept { return unpackChainOrder ((uint32_t) chainOrder.load()); }
    void setChainOrder (const ChainOrder& order);

    // Impulse files (message thread or the state-restore thread). Loading
    // returns "" or the message to show; on failure nothing changes. Both
    // switch the slot's source parameter so the change is heard at once.
    juce::String loadImpulseFile (int slot, const juce::File& file);
    void clearImpulseSlot (int slot);
    // The slots, the builder and its results live in CabinetImpulses; these
    // forward the parts the editor uses.
    juce::String getImpulsePath (int slot) const { return impulses.getPath (slot); }
    juce::String getImpulseName (int slot) const { return impulses.getName (slot); }
    // A restored file the slot could not load (see UnavailableFile.h).
    UnavailableFile getUnavailableImpulse (int slot) const { return impulses.getUnavailable (slot); }
    ResponseCurve getCabResponse() const { return impulses.getCabResponse(); }
    int getResponseVersion() const noexcept { return impulses.getResponseVersion(); }
    CabinetImpulses& getCabinetImpulses() noexcept { return impulses; }
    juce::AudioFormatManager& getFormatManager() noexcept { return impulses.getFormatManager(); }

    // Neural captures (message thread or state restore). Loading reads,
    // checks and builds the capture, then hands it to the audio thread, and
    // switches the amp source to "Capture"; it returns "" or the message to
    // show, and on failure nothing changes. Clearing switches back to the
    // amp model.
    juce::String loadCapture (const juce::File& file);
    void clearCapture();
    CaptureInfo getCaptureInfo() const { return capture.getInfo(); }
    juce::String getCapturePath() const { return capture.getPath(); }
    UnavailableFile getUnavailableCapture() const { return capture.getUnavailable(); }
    juce::String getSavedCapturePath() const { return capture.getSavedPath(); }
    // A saved state's capture: a file that is gone or cannot be read is kept
    // as unavailable while the model plays; the amp source parameter keeps
    // the state's value.
    void restoreCapture (const juce::String& path);
    // The last message about the capture for the status line, taken once
    // (any thread).
    juce::String takeCaptureMessage();
    // The latency the host is told: the oversampler's, plus the capture's
    // rate bridge while a capture plays at another rate than the host's
    // (any thread, lock-free).
    int latencyInUse() const;
    // The latency last told to the host (any thread).
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    // The last capture loaded, kept when it is cleared ("" before the first).
    juce::String getLastCapturePath() const { return capture.getLastPath(); }

    // setStateInformation's work; false when the blob was ignored, with the
    // reason in problem (when given) for a blob that looked like ours.
    bool restoreState (const void* data, int sizeInBytes, juce::String* problem = nullptr);

    // What the last restore of a state or preset could not use (files kept as
    // unavailable, or a refused state), for the header; taken once (any
    // thread). The state and preset code sets it.
    juce::String takeRestoreMessage();
    void setRestoreMessage (const juce::String& message);

    // The editor calls this after the player changed what the host cannot
    // see as a parameter (pedal order, impulse files, presets), so the host
    // marks its project modified.
    void stateEditedInEditor() { editAnnouncer.announce(); }
    // The edit history calls this when an edit gesture that moved its
    // parameter ends (see EditAnnouncer.h).
    void parameterEditedInEditor() { editAnnouncer.announceParameterEdit(); }

    // User preset files (message thread).
    static juce::File presetsFolder();
    bool saveUserPreset (const juce::String& name);
    // False, with the reason in problem (when given), for a file that is not
    // one of our presets.
    bool loadUserPreset (const juce::File& file, juce::String* problem = nullptr);
    // Tidying the presets folder (see UserPresets.h); the preset shown
    // follows its file when that is renamed or deleted.
    PresetFileResult renameUserPreset (const juce::File& file, const juce::String& newName, bool replaceExisting);
    PresetDeletion deleteUserPreset (const juce::File& file, bool deleteWithoutTrash);
    PresetFileResult importUserPreset (const juce::File& source, bool replaceExisting);
    juce::String exportPreset (const juce::File& target);

    // A preset of the menu (PresetMenuOrder.h), as the menu would choose it.
    // False when it cannot be loaded (a user file gone or damaged), with the
    // reason in problem (when given).
    bool selectMenuPreset (const MenuPreset&, juce::String* problem = nullptr);
    // The menu's entry of the preset chosen now, or -1.
    int currentMenuIndex (const std::vector<MenuPreset>&) const;
    // Whether the rig has moved away from the preset shown since it was
    // loaded or saved: the preset box marks it.
    bool isPresetEdited() { return vrig::isPresetEdited (*this, selection); }

    // The editor's undo history, the A/B compare and the MIDI bindings.
    EditHistory& getEditHistory() noexcept { return history; }
    AbCompare& getCompare() noexcept { return compare; }
    MidiControl& getMidiControl() noexcept { return midiControl; }
    // Applies what MIDI brought since the last call: controller moves,
    // learning, program changes. Message thread: the audio-side watch calls
    // it within a few milliseconds of a block, the renderer after each block.
    // Returns whether anything changed.
    bool applyMidiRequests();

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    // The atomic parameter values by their position in ParameterList.h.
    const RawParameters& getRawParameters() const noexcept { return rawParameters; }

    // The editor's side of the audio thread's channels. The editor is the
    // single consumer of each tap; peaks are read and reset in one exchange
    // so no peak between two editor ticks is lost. The reductions are the
    // last block's largest, in dB.
    TapFifo& getInputTap() noexcept { return inputTap; }
    TapFifo& getOutputTap() noexcept { return outputTap; }
    float takeInputPeak() noexcept { return inputPeak.exchange (0.0f); }
    float takeOutputPeak() noexcept { return outputPeak.exchange (0.0f); }
    float getGateReductionDb() const noexcept { return gateReduction.load (std::memory_order_relaxed); }
    float getCompReductionDb() const noexcept { return compReduction.load (std::memory_order_relaxed); }
    float getLimiterReductionDb() const noexcept { return limiterReduction.load (std::memory_order_relaxed); }
    bool isTunerMuted() const noexcept { return tunerMute.load(); }
    // Returns the previous state.
    bool setTunerMuted (bool shouldMute) noexcept { return tunerMute.exchange (shouldMute); }
    // The rate of the last prepare (48000 before the first).
    double getPublishedSampleRate() const noexcept { return publishedSampleRate.load(); }
    // True from a prepare to the next release: the host (or the standalone
    // app's audio device) runs the rig.
    bool isAudioRunning() const noexcept { return audioRunning.load(); }
    // The name the preset bar shows (message thread).
    const juce::String& getCurrentPresetName() const noexcept { return selection.presetName; }
    // The user preset file the current preset came from or went to, if any.
    const juce::File& getCurrentPresetFile() const noexcept { return selection.presetFile; }
    // The editor window's last size, kept for the life of the instance so a
    // reopened editor comes back as the user left it (message thread only,
    // not part of the saved state).
    juce::Point<int> getLastEditorSize() const noexcept { return lastEditorSize; }
    void setLastEditorSize (juce::Point<int> size) noexcept { lastEditorSize = size; }
    // The same for the page the editor showed last.
    int getLastEditorPage() const noexcept { return lastEditorPage; }
    void setLastEditorPage (int page) noexcept { lastEditorPage = page; }

private:
    void setParameterNotifyingHost (const char* id, float value);
    void selectProgramFromMidi (int program);
    // Tells the host latencyInUse (any thread).
    void reportLatency();
    // What the audio-side watch looks for, and its work on the message
    // thread: drops a capture whose output failed, tells the host when the
    // latency moved with the amp source, and applies the program a host
    // chose off the message thread and what MIDI brought.
    bool hasAudioNews() noexcept;
    void handleAudioNews();

    // Written by the audio thread, read by the editor.
    TapFifo outputTap, inputTap;
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };
    std::atomic<float> gateReduction { 0.0f }, compReduction { 0.0f }, limiterReduction { 0.0f };

    ParameterState parameters;
    RawParameters rawParameters {};
    ToneEngine engine { 48000.0, 512 };
    EngineSettings settings;
    std::atomic<int32_t> chainOrder { (int32_t) packChainOrder (defaultChainOrder) };
    std::atomic<bool> tunerMute { false };
    std::atomic<double> publishedSampleRate { 48000.0 };
    std::atomic<bool> audioRunning { false };
    int maxBlockSize = 512;
    // A program the host chose off the message thread, or -1.
    std::atomic<int> hostProgramRequest { -1 };

    // Message thread only; the state and preset code writes it.
    PresetSelection selection;
    EditHistory history { *this, selection };
    MidiControl midiControl { *this };

    // After the engine, whose cabinet it feeds: destroyed first, so the
    // builder thread has stopped before the engine goes.
    CabinetImpulses impulses { rawParameters.data(), engine.getCabinet() };

    // After the engine, whose capture stage it feeds.
    CaptureSlot capture { engine.getCapture() };
    juce::CriticalSection messageLock;
    juce::String captureMessage, restoreMessage; // guarded by messageLock
    juce::CriticalSection latencyLock;
    std::atomic<int> reportedLatency { ToneEngine::latencySamples };
    // Stopped first in the destructor: it calls into everything here.
    std::unique_ptr<AudioSideWatch> audioSideWatch;

    // After everything a setting holds (the impulses, the capture).
    AbCompare compare { *this, selection, history };

    // After a program change, so a host that chose it sees its values.
    ParameterAnnouncer announcer { *this };
    EditAnnouncer editAnnouncer { *this };

    juce::Point<int> lastEditorSize;
    int lastEditorPage = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigmontProcessor)
};

} // namespace vrig
