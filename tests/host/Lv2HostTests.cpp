// What a host's generic editor shows for the LV2 after it opens a project:
// its own copy of each parameter, which it learns only from the values the
// plug-in sends it. JUCE's LV2 hosting keeps such copies, as other hosts do.
#include "PluginPaths.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// JUCE's hosting prepares an instance by making it afresh and giving it the
// state of the one before, so a host's first sight of a new instance is
// only seen by processing without that preparation (the LV2 plug-in is
// ready to run once made).
std::unique_ptr<juce::AudioPluginInstance> loadLv2 (bool prepare = true)
{
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    for (const auto& id : format.searchPathsForPlugins (vrig::test::lv2SearchPath(), false, false))
        if (id == RIGMONT_LV2_URI)
            format.findAllTypesForFile (found, id);
    if (found.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
    if (instance != nullptr && prepare)
        instance->prepareToPlay (48000.0, 256);
    return instance;
}

// The parameters the plug-in describes, by their host-side ID, without the
// ports the wrapper adds (enabled, free-wheeling).
std::map<juce::String, juce::AudioProcessorParameter*> ownParameters (juce::AudioProcessor& p)
{
    std::map<juce::String, juce::AudioProcessorParameter*> own;
    for (auto* param : p.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (param))
            if (hosted->getParameterID().contains (RIGMONT_LV2_URI))
                own[hosted->getParameterID()] = param;
    return own;
}

// The host passes its changes to the plug-in, and hears back from it,
// while processing.
void processBlocks (juce::AudioProcessor& p, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    }
}

// Records which parameters the host heard a value for.
struct ReportedParameters : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int index, float) override { reported.insert (index); }
    void parameterGestureChanged (int, bool) override {}
    std::set<int> reported;
};
} // namespace

TEST (Lv2Host, EveryParameterIsReportedWithItsRestoredValueAfterAStateLoad)
{
    auto saving = loadLv2();
    ASSERT_NE (saving, nullptr);
    const auto savingParameters = ownParameters (*saving);
    ASSERT_EQ (savingParameters.size(), 111u);

    // Every other parameter goes to the end of its range farthest from its
    // default (the ends are exact for every kind of parameter); the rest
    // stay at their defaults, which a host must hear about too.
    std::map<juce::String, float> expected;
    int n = 0;
    for (const auto& [id, param] : savingParameters)
    {
        const float value = (n++ % 2 == 0) ? param->getDefaultValue() : (param->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        param->setValue (value);
        expected[id] = value;
    }
    processBlocks (*saving, 2);
    juce::MemoryBlock state;
    saving->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // A project reopening: a fresh instance loads the state.
    auto reopened = loadLv2();
    ASSERT_NE (reopened, nullptr);
    const auto parameters = ownParameters (*reopened);
    ASSERT_EQ (parameters.size(), savingParameters.size());
    ReportedParameters listener;
    for (const auto& [id, param] : parameters)
        param->addListener (&listener);

    reopened->setStateInformation (state.getData(), (int) state.getSize());
    processBlocks (*reopened, 2);

    for (const auto& [id, param] : parameters)
    {
        EXPECT_EQ (listener.reported.count (param->getParameterIndex()), 1u)
            << id << ": the host never heard its value after the state load";
        EXPECT_NEAR (param->getValue(), expected[id], 1.0e-4f) << id;
        param->removeListener (&listener);
    }
}

// A host's generic editor learns the values only from what the plug-in
// sends (JUCE's wrapper never answers its requests): every value, changed
// or not, reaches it as soon as a new instance processes.
TEST (Lv2Host, EveryParameterIsReportedByANewInstance)
{
    auto instance = loadLv2 (false);
    ASSERT_NE (instance, nullptr);
    const auto parameters = ownParameters (*instance);
    ASSERT_EQ (parameters.size(), 111u);
    ReportedParameters listener;
    for (const auto& [id, param] : parameters)
        param->addListener (&listener);

    processBlocks (*instance, 2);

    for (const auto& [id, param] : parameters)
    {
        EXPECT_EQ (listener.reported.count (param->getParameterIndex()), 1u)
            << id << ": the host never heard its value";
        EXPECT_NEAR (param->getValue(), param->getDefaultValue(), 1.0e-4f) << id;
        param->removeListener (&listener);
    }
}

// The LV2's MIDI port: a program change chooses its factory preset, which
// the host then hears about like any change the plug-in makes.
TEST (Lv2Host, AProgramChangeOnTheMidiPortChoosesTheFactoryPreset)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin, nullptr);
    juce::AudioProcessorParameter* gain = nullptr;
    for (auto* param : plugin->getParameters())
        if (param->getName (64) == "Amp Gain")
            gain = param;
    ASSERT_NE (gain, nullptr);
    ASSERT_FLOAT_EQ (gain->getValue(), 0.5f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 6), 0); // "Thrash Rhythm": gain 7
    buffer.clear();
    plugin->processBlock (buffer, midi);
    for (int i = 0; i < 25 && gain->getValue() != 0.7f; ++i)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        processBlocks (*plugin, 2);
    }
    EXPECT_FLOAT_EQ (gain->getValue(), 0.7f);
}
