#include "shell/RigmontProcessor.h"

#include "editor/RigmontEditor.h"
#include "shell/Parameters.h"

namespace vrig
{

// Rebuilds cabinet impulses in the background so that moving a microphone
// never costs the audio thread anything.
class RigmontProcessor::ImpulseBuilder : public juce::Thread
{
public:
    explicit ImpulseBuilder (RigmontProcessor& p) : juce::Thread ("Velmor-Rigmont IR builder"), processor (p) {}

    ~ImpulseBuilder() override = default;

    void run() override
    {
        while (! threadShouldExit())
        {
            processor.rebuildImpulses (false);
            wait (40);
        }
    }

private:
    RigmontProcessor& processor;
};

RigmontProcessor::RigmontProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "VelmorRigmont", createParameterLayout())
{
    const auto& params = juce::AudioProcessor::getParameters();
    jassert (params.size() == numParameters);
    for (int i = 0; i < numParameters && i < params.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]))
            rawParameters[(size_t) i] = parameters.getRawParameterValue (ranged->paramID);

    cabResponse.fill (-100.0f);
    formatManager.registerBasicFormats();

    builder = std::make_unique<ImpulseBuilder> (*this);
    builder->startThread();
}

RigmontProcessor::~RigmontProcessor()
{
    builder->stopThread (2000);
    builder.reset();
}

void RigmontProcessor::setChainOrder (const ChainOrder& order)
{
    chainOrder.exchange ((int32_t) packChainOrder (order));
    parameters.state.setProperty ("order", juce::String (formatChainOrder (order)), nullptr);
}

void RigmontProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock buildScope (buildLock);

    builderSampleRate = sampleRate;
    maxBlockSize = juce::jmax (samplesPerBlock, 32);

    snapshotSettings (rawParameters.data(), settings);
    const auto order = getChainOrder();
    std::copy (order.begin(), order.end(), settings.order);
    engine.update (settings);
    engine.prepare (sampleRate, maxBlockSize);

    publishedSampleRate.store (sampleRate);

    {
        // Forget what was built, so that both slots are built afresh for
        // this rate and installed before audio starts.
        const juce::ScopedLock impulseScope (impulseLock);
        for (auto& key : slotKeys)
            key.clear();
    }
    rebuildImpulses (true);
    engine.reset();

    setLatencySamples (ToneEngine::latencySamples);
}

void RigmontProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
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
    return monoOrStereo (in) && monoOrStereo (out) && in.size() <= out.size();
}

juce::AudioProcessorEditor* RigmontProcessor::createEditor()
{
    return new RigmontEditor (*this);
}

} // namespace vrig

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vrig::RigmontProcessor();
}
