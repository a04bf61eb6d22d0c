#include "shell/RigmontProcessor.h"

#include "editor/RigmontEditor.h"
#include "shell/Programs.h"
#include "shell/UserPresets.h"

namespace vrig
{

RigmontProcessor::RigmontProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, "VelmorRigmont", createParameterLayout()),
      rawParameters (resolveRawParameters (parameters))
{
    // The latency is fixed by the oversampler: report it from the start, so
    // whoever asks before the first preparation hears the true figure.
    setLatencySamples (ToneEngine::latencySamples);
    impulses.startBuilder();
    // A fresh instance plays its preset unedited.
    markPresetUnedited (*this, selection);
    midiControl.onProgramChange = [this] (int program) { selectProgramFromMidi (program); };
    audioSideWatch =
        std::make_unique<AudioSideWatch> ([this] { return hasAudioNews(); }, [this] { handleAudioNews(); });
}

RigmontProcessor::~RigmontProcessor()
{
    audioSideWatch.reset();
    impulses.stopBuilder();
}

void RigmontProcessor::setChainOrder (const ChainOrder& order)
{
    // The whole order is packed into one 32-bit value and swapped in at once, so a reader cannot
    // meet half of a new order. The tree property below carries the same order as text.
    chainOrder.exchange ((int32_t) packChainOrder (order));
    parameters.state.setProperty ("order", juce::String (formatChainOrder (order)), nullptr);
}

void RigmontProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    {
        // Hosts prepare on any thread, their audio thread included, while
        // the message thread loads files: no builder pass may run while the
        // engine is being prepared, nor may a capture be handed over for
        // the rate or block size being left.
        const juce::ScopedLock buildScope (impulses.getBuildLock());
        const juce::ScopedLock captureScope (capture.getHandoverLock());

        maxBlockSize = juce::jmax (samplesPerBlock, 32);

        snapshotSettings (rawParameters.data(), settings);
        const auto order = getChainOrder();
        std::copy (order.begin(), order.end(), settings.order);
        engine.update (settings);
        engine.prepare (sampleRate, maxBlockSize);

        publishedSampleRate.store (sampleRate);

        impulses.rebuildAllNow (sampleRate);
        engine.reset();
    }
    reportLatency();
    audioRunning.store (true);

    // The LV2 wrapper never answers a host that asks for the values, so a
    // generic editor would show nothing real (Ardour zeros, Qtractor minima)
    // until each value changed. The wrapper prepares an instance once, as it
    // is made (not on the audio thread): every value goes out with the first
    // block.
    if (wrapperType == wrapperType_LV2)
        announceEveryParameter (*this);
}

void RigmontProcessor::releaseResources() { audioRunning.store (false); }

void RigmontProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Only recorded here; the message thread acts on it.
    midiControl.record (midi);
    midi.clear();

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int numSamples = buffer.getNumSamples();

    if (numIn == 1 && numOut > 1)
    {
        if (numSamples > 0 && ! buffer.hasBeenCleared() && buffer.getNumChannels() > 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
    }
    else
    {
        for (int ch = numIn; ch < numOut && ch < buffer.getNumChannels(); ++ch)
            buffer.clear (ch, 0, numSamples);
    }

    snapshotSettings (rawParameters.data(), settings);
    const auto order = getChainOrder();
    std::copy (order.begin(), order.end(), settings.order);
    settings.outputMute = tunerMute.load();

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto bpm = position->getBpm())
                settings.tempoBpm = *bpm;

    engine.update (settings);

    const int channels = juce::jmin (numOut, buffer.getNumChannels(), 2);
    if (channels < 1)
        return;

    float* pointers[2] = { buffer.getWritePointer (0), buffer.getWritePointer (channels == 2 ? 1 : 0) };

    float inPeak = 0.0f, outPeak = 0.0f, gateMax = 0.0f, compMax = 0.0f, limiterMax = 0.0f;
    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const int n = juce::jmin (numSamples - start, maxBlockSize);
        float* chunk[2] = { pointers[0] + start, pointers[1] + start };
        engine.process (chunk, channels, n);

        outputTap.push (engine.outputTapData(), n);
        inputTap.push (engine.inputTapData(), n);

        inPeak = juce::jmax (inPeak, engine.inputPeak);
        outPeak = juce::jmax (outPeak, engine.outputPeak);
        gateMax = juce::jmax (gateMax, engine.gateReduction);
        compMax = juce::jmax (compMax, engine.compReduction);
        limiterMax = juce::jmax (limiterMax, engine.limiterReduction);
    }

    inputPeak.store (juce::jmax (inputPeak.load (std::memory_order_relaxed), inPeak), std::memory_order_relaxed);
    outputPeak.store (juce::jmax (outputPeak.load (std::memory_order_relaxed), outPeak), std::memory_order_relaxed);
    gateReduction.store (gateMax, std::memory_order_relaxed);
    compReduction.store (compMax, std::memory_order_relaxed);
    limiterReduction.store (limiterMax, std::memory_order_relaxed);
}

bool RigmontProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set) {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };
    // Mono to mono, mono to stereo and stereo to stereo pass; stereo to mono is refused, since 2
    // channels do not fit into 1.
    return monoOrStereo (in) && monoOrStereo (out) && in.size() <= out.size();
}

int RigmontProcessor::getNumPrograms() { return numFactoryPrograms(); }

const juce::String RigmontProcessor::getProgramName (int index) { return factoryProgramName (index); }

int RigmontProcessor::getCurrentProgram()
{
    const int requested = hostProgramRequest.load();
    return requested >= 0 ? requested : selection.program;
}

void RigmontProcessor::setCurrentProgram (int index)
{
    // Hosts may choose a program from a thread of their own (JUCE's VST3
    // wrapper passes the host's program parameter straight on), but a preset
    // rewrites the parameter tree, the chain order and the files, which the
    // message thread owns: from elsewhere the choice is left for the watch
    // to hand to the message thread, within milliseconds.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
    {
        if (juce::isPositiveAndBelow (index, numFactoryPrograms()))
            hostProgramRequest.store (index);
        return;
    }
    hostProgramRequest.store (-1);
    selectFactoryProgram (*this, selection, index);
    announcer.announceSoon();
}

void RigmontProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeStateBlob (*this, selection, destData);
}

void RigmontProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    juce::String problem;
    const bool restored = restoreState (data, sizeInBytes, &problem);
    if (problem.isNotEmpty())
        setRestoreMessage ("The saved state was not restored: " + problem);
    if (! restored || wrapperType != wrapperType_LV2)
        return;
    // The LV2 wrapper sends the host only the values that changed; a host
    // whose copies are not the defaults (jalv's start at 0) would go on
    // showing the others wrong, so every value is sent after a state load.
    announceEveryParameter (*this);
}

bool RigmontProcessor::restoreState (const void* data, int sizeInBytes, juce::String* problem)
{
    // A program the host chose before restoring its state is superseded by it.
    hostProgramRequest.store (-1);
    return restoreStateBlob (*this, selection, data, sizeInBytes, problem);
}

juce::String RigmontProcessor::takeRestoreMessage()
{
    const juce::ScopedLock scope (messageLock);
    auto message = restoreMessage;
    restoreMessage.clear();
    return message;
}

void RigmontProcessor::setRestoreMessage (const juce::String& message)
{
    const juce::ScopedLock scope (messageLock);
    restoreMessage = message;
}

juce::File RigmontProcessor::presetsFolder() { return userPresetsFolder(); }

bool RigmontProcessor::saveUserPreset (const juce::String& name) { return writeUserPreset (*this, selection, name); }

bool RigmontProcessor::loadUserPreset (const juce::File& file, juce::String* problem)
{
    hostProgramRequest.store (-1);
    return readUserPreset (*this, selection, file, problem);
}

PresetFileResult RigmontProcessor::renameUserPreset (const juce::File& file, const juce::String& newName,
                                                     bool replaceExisting)
{
    auto result = vrig::renameUserPreset (file, newName, replaceExisting);
    if (result.file != juce::File() && selection.presetFile == file)
    {
        selection.presetFile = result.file;
        selection.presetName = newName.trim();
    }
    return result;
}

PresetDeletion RigmontProcessor::deleteUserPreset (const juce::File& file, bool deleteWithoutTrash)
{
    const auto outcome = vrig::deleteUserPreset (file, deleteWithoutTrash);
    // The rig stays as it is; it just no longer comes from a file.
    if ((outcome == PresetDeletion::movedToTrash || outcome == PresetDeletion::deleted) && selection.presetFile == file)
        selection.presetFile = juce::File();
    return outcome;
}

PresetFileResult RigmontProcessor::importUserPreset (const juce::File& source, bool replaceExisting)
{
    return vrig::importUserPreset (source, replaceExisting);
}

juce::String RigmontProcessor::exportPreset (const juce::File& target)
{
    return vrig::exportPreset (*this, selection, target);
}

bool RigmontProcessor::selectMenuPreset (const MenuPreset& preset, juce::String* problem)
{
    if (preset.program >= 0)
    {
        if (preset.program >= getNumPrograms())
            return false;
        setCurrentProgram (preset.program);
        return true;
    }
    return loadUserPreset (preset.file, problem);
}

int RigmontProcessor::currentMenuIndex (const std::vector<MenuPreset>& presets) const
{
    return menuIndexOf (presets, selection.program, selection.presetFile);
}

bool RigmontProcessor::applyMidiRequests() { return midiControl.applyPending(); }

void RigmontProcessor::selectProgramFromMidi (int program)
{
    // A program change beyond the last preset is ignored.
    const auto presets = presetsInMenuOrder();
    if (! juce::isPositiveAndBelow (program, (int) presets.size()) || ! selectMenuPreset (presets[(size_t) program]))
        return;
    updateHostDisplay (ChangeDetails().withProgramChanged (true).withNonParameterStateChanged (true));
}

namespace
{
const char* sourceParameterFor (int slot) noexcept { return slot == 0 ? "micASource" : "micBSource"; }
constexpr float builtInSource = 0.0f, fileSource = 1.0f;
} // namespace

void RigmontProcessor::setParameterNotifyingHost (const char* id, float value)
{
    // Takes the value in the parameter's own units and converts it to 0 to 1; an unknown ID does
    // nothing.
    if (auto* parameter = parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

juce::String RigmontProcessor::loadImpulseFile (int slot, const juce::File& file)
{
    // A non-empty message means the load failed, and it returns before any parameter moves.
    if (auto message = impulses.loadFile (slot, file); message.isNotEmpty())
        return message;

    // The user hears the file at once: its microphone switches to it, and
    // microphone B is switched on for its slot.
    setParameterNotifyingHost (sourceParameterFor (slot), fileSource);
    if (slot == 1)
        setParameterNotifyingHost ("micBOn", 1.0f);
    return {};
}

void RigmontProcessor::clearImpulseSlot (int slot)
{
    // sourceParameterFor() treats every slot but 0 as microphone B, so a slot out of range has to
    // stop here.
    if (! CabinetImpulses::isSlot (slot))
        return;
    impulses.emptySlot (slot);
    setParameterNotifyingHost (sourceParameterFor (slot), builtInSource);
}

juce::String RigmontProcessor::loadCapture (const juce::File& file)
{
    if (auto message = capture.load (file); message.isNotEmpty())
        return message;
    setParameterNotifyingHost ("ampSource", 1.0f);
    reportLatency();
    return {};
}

void RigmontProcessor::clearCapture()
{
    capture.clear();
    setParameterNotifyingHost ("ampSource", 0.0f);
    reportLatency();
}

void RigmontProcessor::restoreCapture (const juce::String& path)
{
    if (path.isEmpty())
    {
        capture.clear();
        return;
    }
    // A relative path (or one from another system) names nothing here; it is
    // kept all the same, like a file on a drive that is not mounted.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        capture.keepUnavailable ({ path, false, {} });
    else if (path != capture.getPath())
    {
        auto* source = parameters.getParameter ("ampSource");
        const float sourceValue = source->getValue();
        if (auto message = loadCapture (juce::File (path)); message.isNotEmpty())
            capture.keepUnavailable ({ path, true, message });
        source->setValueNotifyingHost (sourceValue);
    }
    reportLatency();
}

juce::String RigmontProcessor::takeCaptureMessage()
{
    // Copying and clearing under one lock hands out each message once, even if a restore on
    // another thread is writing one.
    const juce::ScopedLock scope (messageLock);
    auto message = captureMessage;
    captureMessage.clear();
    return message;
}

int RigmontProcessor::latencyInUse() const
{
    const double captureRate = capture.getLoadedRate();
    const bool capturePlays = captureRate > 0.0 && rawParameters[(size_t) toIndex (Param::ampSource)]->load() > 0.5f;
    return ToneEngine::latencySamples
        + (capturePlays ? RateBridge::latencyFor (publishedSampleRate.load(), captureRate) : 0);
}

void RigmontProcessor::reportLatency()
{
    // Preparation reports from the host's thread, loading and the watch from
    // the message thread: one at a time, so the last figure told is the
    // last one worked out.
    const juce::ScopedLock scope (latencyLock);
    const int latency = latencyInUse();
    reportedLatency.store (latency);
    setLatencySamples (latency);
}

bool RigmontProcessor::hasAudioNews() noexcept
{
    return hostProgramRequest.load() >= 0 || midiControl.hasPending() || engine.getCapture().hasFailure()
        || latencyInUse() != reportedLatency.load();
}

void RigmontProcessor::handleAudioNews()
{
    // Only the capture that failed is removed: one loaded after it stays.
    if (const auto dropped = capture.clearIfLoaded (engine.getCapture().takeFailure()); dropped.path.isNotEmpty())
    {
        setParameterNotifyingHost ("ampSource", 0.0f);
        const juce::ScopedLock scope (messageLock);
        captureMessage =
            "The capture " + dropped.name + " stopped giving valid output and was removed; the amp model plays";
    }
    if (latencyInUse() != reportedLatency.load())
        reportLatency();
    if (const int program = hostProgramRequest.exchange (-1); program >= 0)
        setCurrentProgram (program);
    applyMidiRequests();
}

juce::AudioProcessorEditor* RigmontProcessor::createEditor() { return new RigmontEditor (*this); }

} // namespace vrig

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new vrig::RigmontProcessor(); }
