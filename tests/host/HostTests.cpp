// Loads the built VST3 and LV2 bundles through JUCE's own plug-in hosting,
// as a DAW would, and checks what the host sees.
#include "PluginPaths.h"
#include "shell/RigmontProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <vector>

namespace
{
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

// The formats built here: the LV2 is not built for every platform.
std::vector<const char*> builtFormats()
{
#ifdef RIGMONT_LV2_BUNDLE
    return { "VST3", "LV2" };
#else
    return { "VST3" };
#endif
}

std::unique_ptr<juce::AudioPluginFormat> makeFormat (const juce::String& name)
{
    if (name == "VST3")
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::LV2PluginFormat>();
}

LoadedPlugin load (const juce::String& formatName)
{
    LoadedPlugin loaded;
    auto format = makeFormat (formatName);
    juce::OwnedArray<juce::PluginDescription> found;
    if (formatName == "VST3")
    {
        format->findAllTypesForFile (found, vrig::test::vst3Bundle());
    }
#ifdef RIGMONT_LV2_BUNDLE
    else
    {
        // JUCE's LV2 host looks plug-ins up by URI on its search path.
        for (const auto& id : format->searchPathsForPlugins (vrig::test::lv2SearchPath(), false, false))
            if (id == RIGMONT_LV2_URI)
                format->findAllTypesForFile (found, id);
    }
#endif
    if (found.isEmpty())
    {
        loaded.error = "no plug-in found in the bundle";
        return loaded;
    }
    loaded.description = *found[0];
    loaded.instance = format->createInstanceFromDescription (loaded.description, 48000.0, 256, loaded.error);
    return loaded;
}

juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (in);
    l.outputBuses.add (out);
    return l;
}

// Hosts hear of latency changes through asynchronous callbacks.
void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); }

// Our own parameters, without those a wrapper adds (bypass, program, and
// the VST3 wrapper's stand-ins for MIDI controllers, which a VST3 host
// delivers only as parameter changes).
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& p)
{
    juce::Array<juce::AudioProcessorParameter*> own;
    for (auto* param : p.getParameters())
    {
        const auto name = param->getName (64);
        if (name != "Bypass" && name != "Program" && name != "Enabled" && name != "Enable"
            && ! name.startsWith ("MIDI CC "))
            own.add (param);
    }
    return own;
}

juce::AudioProcessorParameter* findByName (juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (64) == name)
            return param;
    return nullptr;
}

// The parameter values inside a saved VST3 state, by parameter id: JUCE's
// host wraps the component state in XML as base64, and the component state
// is the plug-in's own XML blob.
std::map<juce::String, float> savedValues (const juce::MemoryBlock& hostState)
{
    std::map<juce::String, float> values;
    const auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (outer == nullptr)
        return values;
    const auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
        return values;
    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (component->getAllSubText());
    const auto inner =
        juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    if (inner == nullptr)
        return values;
    for (auto* child : inner->getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");
    return values;
}

// A saved VST3 state with the plug-in's own blob inside edited.
juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState,
                                   const std::function<void (juce::XmlElement&)>& edit)
{
    auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};
    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (component->getAllSubText());
    auto inner = juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
    if (inner == nullptr)
        return {};
    edit (*inner);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*inner, edited);
    component->deleteAllTextElements();
    component->addTextElement (edited.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*outer, result);
    return result;
}

// Moves every parameter to a fractional position, as a host drawing an
// automation curve does, then lets the host hand the values over.
void setAllToRandomFractions (const juce::Array<juce::AudioProcessorParameter*>& params, juce::Random& random)
{
    for (auto* param : params)
        param->setValue (0.02f + 0.96f * random.nextFloat());
    pumpMessages();
}
} // namespace

class HostedPlugin : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        plugin = load (GetParam());
        ASSERT_NE (plugin.instance, nullptr) << GetParam() << ": " << plugin.error;
    }
    LoadedPlugin plugin;
};

TEST_P (HostedPlugin, DescribesItself)
{
    const auto& d = plugin.description;
    EXPECT_EQ (d.name, "Velmor-Rigmont");
    EXPECT_EQ (d.manufacturerName, "Velmor Audio");
    EXPECT_FALSE (d.isInstrument);
    if (juce::String (GetParam()) == "VST3")
    {
        EXPECT_EQ (d.version, "0.1.0");
        EXPECT_TRUE (d.category.contains ("Fx"));
        EXPECT_TRUE (d.category.contains ("Distortion"));
    }

    auto& p = *plugin.instance;
    EXPECT_EQ (p.getName(), "Velmor-Rigmont");
    EXPECT_TRUE (p.acceptsMidi()); // controllers and program changes
    const auto own = ownParameters (p);
    ASSERT_EQ (own.size(), 111);
    juce::StringArray names;
    for (auto* param : own)
        names.add (param->getName (64));
    // LV2 hosts list parameters by their own rules, VST3 keeps our order.
    if (juce::String (GetParam()) == "VST3")
    {
        EXPECT_EQ (names[0], "Input Gain");
        EXPECT_EQ (names[108], "Limiter Ceiling");
    }
    for (auto* name : { "Input Gain", "Amp Model", "Mic Blend", "EQ Low Slope", "Limiter Ceiling" })
        EXPECT_TRUE (names.contains (name)) << name;
}

TEST_P (HostedPlugin, LayoutsLatencyAndProcessing)
{
    auto& p = *plugin.instance;
    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    if (juce::String (GetParam()) == "VST3")
    {
        EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 5.0);
        EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
        EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    }

    ASSERT_TRUE (p.setBusesLayout (layout (Set::stereo(), Set::stereo())));
    p.prepareToPlay (48000.0, 256);
    pumpMessages();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            const float v = 0.3f * std::sin (0.05f * (float) (block * 256 + i));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
            }
    }
    EXPECT_GT (peak, 0.001f);
    pumpMessages();
    EXPECT_EQ (p.getLatencySamples(), 23);
    p.releaseResources();
}

TEST_P (HostedPlugin, StateRoundTripsIntoAFreshInstance)
{
    auto& p = *plugin.instance;
    for (auto* param : ownParameters (p))
        if (param->getName (64) == "Amp Gain")
            param->setValueNotifyingHost (0.8f);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 8u);

    // A project reopening: a new instance restores the saved state and must
    // save exactly the same state again.
    auto reopened = load (GetParam());
    ASSERT_NE (reopened.instance, nullptr);
    reopened.instance->setStateInformation (saved.getData(), (int) saved.getSize());
    pumpMessages();
    juce::MemoryBlock again;
    reopened.instance->getStateInformation (again);
    EXPECT_TRUE (saved == again) << "a restored state saves differently";

    if (juce::String (GetParam()) == "VST3")
        for (auto* param : ownParameters (*reopened.instance))
            if (param->getName (64) == "Amp Gain")
            {
                EXPECT_NEAR (param->getValue(), 0.8f, 1e-4f);
            }
}

// The hosted VST3 beside our own processor, whose table of ids and ranges
// is matched to the host's list by name.
class HostedVst3 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plugin = load ("VST3");
        ASSERT_NE (plugin.instance, nullptr) << plugin.error;
        params = ownParameters (*plugin.instance);
        for (auto* param : reference.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                byName[ranged->getName (64)] = ranged;
        for (auto* param : params)
            ASSERT_EQ (byName.count (param->getName (64)), 1u) << param->getName (64);
    }

    juce::RangedAudioParameter& ours (juce::AudioProcessorParameter* hosted)
    {
        return *byName.at (hosted->getName (64));
    }

    LoadedPlugin plugin;
    juce::Array<juce::AudioProcessorParameter*> params;
    vrig::RigmontProcessor reference;
    std::map<juce::String, juce::RangedAudioParameter*> byName;
};

// Whatever the host had set before, a restored state is exactly what the
// host reads back afterwards: switches 0 or 1, choices their item, numbers
// on their step.
TEST_F (HostedVst3, ReportsExactlyTheRestoredValuesAfterAnyAutomation)
{
    auto& p = *plugin.instance;
    for (const int seed : { 1, 7, 42, 1234, 0x3be40da })
    {
        SCOPED_TRACE ("seed " + std::to_string (seed));
        juce::Random random (seed);
        setAllToRandomFractions (params, random);
        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto values = savedValues (saved);
        ASSERT_EQ ((int) values.size(), params.size());

        setAllToRandomFractions (params, random);
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        pumpMessages();

        int switches = 0;
        for (auto* param : params)
        {
            const auto& own = ours (param);
            ASSERT_EQ (values.count (own.paramID), 1u) << own.paramID;
            const float expected = own.convertTo0to1 (values.at (own.paramID));
            EXPECT_EQ (param->getValue(), expected) << own.paramID << " restored as " << values.at (own.paramID);
            if (own.isBoolean())
            {
                ++switches;
                EXPECT_TRUE (param->getValue() == 0.0f || param->getValue() == 1.0f) << own.paramID;
            }
        }
        EXPECT_GT (switches, 10);
    }
}

// A program the host selects (through its program parameter, as VST3 hosts
// do) reaches the host's view of every parameter, not just the sound.
TEST_F (HostedVst3, ReportsTheValuesOfAProgramTheHostSelects)
{
    auto& p = *plugin.instance;
    ASSERT_EQ (p.getNumPrograms(), reference.getNumPrograms());
    juce::Random random (5);
    for (const int program : { 3, 0, 11, 6 })
    {
        SCOPED_TRACE ("program " + std::to_string (program));
        setAllToRandomFractions (params, random);
        p.setCurrentProgram (program);
        pumpMessages();
        EXPECT_EQ (p.getCurrentProgram(), program);

        reference.setCurrentProgram (program);
        for (auto* param : params)
            EXPECT_EQ (param->getValue(), ours (param).getValue()) << ours (param).paramID;
    }
}

// A controller bound in the state moves its parameter when the host sends
// it: a VST3 host hands controllers over as the wrapper's controller
// parameters, which the plug-in turns back into MIDI.
TEST_F (HostedVst3, ControllersMoveTheParametersBoundToThem)
{
    auto& p = *plugin.instance;
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto bound = withPluginState (saved, [] (juce::XmlElement& state) {
        auto* map = state.createNewChildElement ("MIDI")->createNewChildElement ("MAP");
        map->setAttribute ("cc", 7);
        map->setAttribute ("id", "outGain");
    });
    ASSERT_FALSE (bound.isEmpty());
    p.setStateInformation (bound.getData(), (int) bound.getSize());
    pumpMessages();

    ASSERT_TRUE (p.setBusesLayout (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    p.prepareToPlay (48000.0, 256);
    auto* gain = findByName (p, "Output Gain");
    ASSERT_NE (gain, nullptr);
    ASSERT_LT (gain->getValue(), 1.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 25 && gain->getValue() < 1.0f; ++i)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), 10);
        buffer.clear();
        p.processBlock (buffer, midi);
        pumpMessages();
    }
    EXPECT_FLOAT_EQ (gain->getValue(), 1.0f);
    p.releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (builtFormats()));

// A host may load the VST3 and the LV2 of this plug-in in one process, or one
// after the other (scanning, then playing). Each binary must keep its own
// statics: were one shared between them, the second would use memory the
// first took away when it was unloaded.
TEST (BothFormats, RunOneAfterTheOtherInOneProcess)
{
    const auto formats = builtFormats();
    if (formats.size() < 2)
        GTEST_SKIP() << "only one plug-in format is built here";

    for (const auto& order : { std::vector<const char*> { "LV2", "VST3" }, std::vector<const char*> { "VST3", "LV2" } })
        for (const char* format : order)
        {
            SCOPED_TRACE (format);
            auto plugin = load (format);
            ASSERT_NE (plugin.instance, nullptr) << plugin.error;
            auto& p = *plugin.instance;
            ASSERT_TRUE (p.setBusesLayout (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
            // Preparing builds the cabinet, which uses the FFT plans every
            // instance of a binary shares.
            p.prepareToPlay (44100.0, 128);
            juce::AudioBuffer<float> buffer (2, 128);
            buffer.clear();
            buffer.setSample (0, 0, 0.5f);
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
            EXPECT_TRUE (std::isfinite (buffer.getSample (0, 127)));
            p.releaseResources();
        }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
