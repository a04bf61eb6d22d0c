#pragma once
// The plug-in's audio processor: the only object the host talks to. It owns
// the parameters, the tone engine, the chain order, the impulse builder
// thread and the lock-free channels that feed the editor.
#include "cabinet/ImpulseConditioning.h"
#include "engine/ToneEngine.h"
#include "shell/ChainOrder.h"
#include "shell/ImpulseSlots.h"
#include "shell/TapFifo.h"

#include <juce_audio_formats/juce_audio_formats.h>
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
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 5.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override;
    int getCurrentProgram() override { return currentProgram; }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Chain order: any thread reads, the message thread writes.
    ChainOrder getChainOrder() const noexcept { return unpackChainOrder ((uint32_t) chainOrder.load()); }
    void setChainOrder (const ChainOrder& order);

    // The builder thread's pass; with immediate set (during prepare) the
    // new kernels are installed at once instead of handed over.
    void rebuildImpulses (bool immediate);

    // Impulse files (message thread or the state-restore thread). Loading
    // returns "" or the message to show; on failure nothing changes. Both
    // switch the slot's source parameter so the change is heard at once.
    juce::String loadImpulseFile (int slot, const juce::File& file);
    void clearImpulseSlot (int slot);
    // Forgets the slot's file but leaves every parameter as it is, for a
    // restored state whose file has gone.
    void emptyImpulseSlot (int slot);

    // Slot data and the builder's results, copied under the impulse lock.
    juce::String getImpulsePath (int slot) const;
    juce::String getImpulseName (int slot) const;
    ImpulseSlot getImpulseSlot (int slot) const;
    std::vector<float> getBuiltImpulse (int slot) const;
    ResponseCurve getCabResponse() const;
    // Bumped after every change of the response curve.
    int getResponseVersion() const noexcept { return responseVersion.load(); }
    // Whether a kernel the builder posted still waits for the audio thread.
    bool isKernelWaiting (int slot) noexcept;

    // Saved state (PluginState.cpp). writeExtraState adds the chain order and
    // the impulse paths to a copy of the parameter tree; applyExtraState puts
    // them back from a restored tree.
    void writeExtraState (juce::ValueTree& tree);
    void applyExtraState (const juce::ValueTree& tree);
    // setStateInformation's work; false when the blob was ignored.
    bool restoreState (const void* data, int sizeInBytes);

    // User preset files (UserPresets.cpp).
    static juce::File presetsFolder();
    bool saveUserPreset (const juce::String& name);
    bool loadUserPreset (const juce::File& file);

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    const std::array<std::atomic<float>*, numParameters>& getRawParameters() const noexcept { return rawParameters; }
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    // The editor's side of the audio thread's channels. The editor is the
    // single consumer of each tap; peaks are read and reset in one exchange
    // so no peak between two editor ticks is lost.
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
    double getPublishedSampleRate() const noexcept { return publishedSampleRate.load(); }
    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }
    // The editor window's last size, kept for the life of the instance so a
    // reopened editor comes back as the user left it (message thread only,
    // not part of the saved state).
    juce::Point<int> getLastEditorSize() const noexcept { return lastEditorSize; }
    void setLastEditorSize (juce::Point<int> size) noexcept { lastEditorSize = size; }

    // Editor-facing channels.
    TapFifo outputTap, inputTap;
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f };
    std::atomic<float> gateReduction { 0.0f }, compReduction { 0.0f }, limiterReduction { 0.0f };
    std::atomic<bool> tunerMute { false };
    std::atomic<double> publishedSampleRate { 48000.0 };

    int currentProgram = 0;
    juce::String currentPresetName { "Default" };

private:
    class ImpulseBuilder;

    void setParameterNotifyingHost (const char* id, float value);

    // Replaces the parameter tree with a restored one, leaving out values
    // that are not plain numbers.
    void replaceParameterState (juce::ValueTree tree);

    juce::AudioProcessorValueTreeState parameters;
    std::array<std::atomic<float>*, numParameters> rawParameters {};
    ToneEngine engine { 48000.0, 512 };
    EngineSettings settings;
    std::atomic<int32_t> chainOrder { (int32_t) packChainOrder (defaultChainOrder) };
    int maxBlockSize = 512;
    double builderSampleRate = 0.0;

    juce::CriticalSection impulseLock, buildLock;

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

    juce::Point<int> lastEditorSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigmontProcessor)
};

} // namespace vrig
