// MIDI: controllers move the parameters bound to them and program changes
// choose presets, applied off the audio thread, which only records them and
// touches no heap doing so; bindings live in the state.
#include "RigTestSupport.h"
#include "support/AllocationGuard.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class Midi : public ::testing::Test
{
protected:
    TemporaryHome home;
    RigmontProcessor processor;
    MidiControl& midi = processor.getMidiControl();

    Midi() { processor.prepareToPlay (48000.0, 128); }

    // One block carrying the messages, as a host delivers them.
    void play (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer buffer;
        int offset = 0;
        for (const auto& message : messages)
            buffer.addEvent (message, offset++);
        juce::AudioBuffer<float> audio (2, 128);
        audio.clear();
        processor.processBlock (audio, buffer);
    }
    static juce::MidiMessage cc (int controller, int value, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, controller, value);
    }
};

struct ControllerCase
{
    const char* id;
    int value;
    float expected; // in the parameter's own units
};
} // namespace

TEST_F (Midi, ControllersSpanContinuousControlsSwitchAtHalfAndStepThroughChoices)
{
    const std::vector<ControllerCase> cases {
        { "ampGain", 0, 0.0f },  { "ampGain", 127, 10.0f }, { "ampGain", 64, 5.04f }, { "revMix", 127, 100.0f },
        { "inGain", 0, -24.0f }, { "drvOn", 63, 0.0f },     { "drvOn", 64, 1.0f },    { "drvOn", 127, 1.0f },
        { "ampModel", 0, 0.0f }, { "ampModel", 15, 0.0f },  { "ampModel", 16, 1.0f }, { "ampModel", 127, 7.0f },
        { "drvType", 31, 0.0f }, { "drvType", 32, 1.0f },   { "drvType", 127, 3.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " at " + juce::String (c.value));
        ASSERT_TRUE (midi.bind (21, c.id));
        const float before = valueOf (processor, c.id);
        play ({ cc (21, c.value, 1 + c.value % 16) }); // any channel
        EXPECT_EQ (valueOf (processor, c.id), before) << "changed on the audio thread";
        processor.applyMidiRequests();
        EXPECT_NEAR (valueOf (processor, c.id), c.expected, 0.01f);
        midi.forget (c.id);
    }
}

TEST_F (Midi, OneControllerDrivesSeveralControlsAndUnboundOnesNothing)
{
    ASSERT_TRUE (midi.bind (11, "ampGain"));
    ASSERT_TRUE (midi.bind (11, "revMix"));
    ASSERT_TRUE (midi.bind (12, "dlyMix"));
    EXPECT_FALSE (midi.bind (128, "ampBass"));
    EXPECT_FALSE (midi.bind (5, "noSuchParameter"));
    const auto before = rigXml (processor);

    play ({ cc (13, 127), cc (99, 5) }); // bound to nothing
    processor.applyMidiRequests();
    EXPECT_TRUE (sameRig (*rigXml (processor), *before));

    play ({ cc (11, 127) });
    processor.applyMidiRequests();
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "revMix"), 100.0f);

    midi.forget ("ampGain");
    play ({ cc (11, 0) });
    processor.applyMidiRequests();
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "revMix"), 0.0f);
    EXPECT_EQ (midi.controllerFor ("ampGain"), -1);
    EXPECT_EQ (midi.controllerFor ("dlyMix"), 12);
}

TEST_F (Midi, LearningBindsTheNextControllerAndReplacesTheOldBinding)
{
    ASSERT_TRUE (midi.bind (3, "ampMaster"));
    const int version = midi.getVersion();
    midi.startLearning ("ampMaster");
    EXPECT_EQ (midi.getLearningParameter(), "ampMaster");
    EXPECT_NE (midi.getVersion(), version);

    const float before = valueOf (processor, "ampMaster");
    // A host's "all notes off" and "reset all controllers" at a transport
    // stop are no controller the player moved: learning waits on past them.
    play ({ cc (123, 0), cc (121, 0), cc (120, 0), cc (127, 0) });
    processor.applyMidiRequests();
    EXPECT_EQ (midi.getLearningParameter(), "ampMaster");
    EXPECT_EQ (midi.controllerFor ("ampMaster"), 3);
    play ({ cc (74, 100), cc (75, 127) });
    processor.applyMidiRequests();
    EXPECT_EQ (midi.getLearningParameter(), "");
    EXPECT_EQ (midi.controllerFor ("ampMaster"), 74);
    // The message that taught the binding leaves the control where it was;
    // only the next one moves it.
    EXPECT_FLOAT_EQ (valueOf (processor, "ampMaster"), before);

    play ({ cc (3, 127) });
    processor.applyMidiRequests();
    EXPECT_FLOAT_EQ (valueOf (processor, "ampMaster"), before);

    midi.startLearning ("noSuchParameter");
    EXPECT_EQ (midi.getLearningParameter(), "");
}

// Program change n selects the menu's entry n: the factory presets, then
// the user presets in name order; beyond the last, nothing happens.
TEST_F (Midi, ProgramChangesChooseThePresetsOfTheMenu)
{
    setValue (processor, "revMix", 70.0f);
    ASSERT_TRUE (processor.saveUserPreset ("b Lead"));
    setValue (processor, "revMix", 20.0f);
    ASSERT_TRUE (processor.saveUserPreset ("A Clean"));

    play ({ juce::MidiMessage::programChange (1, 6) });
    EXPECT_EQ (processor.getCurrentPresetName(), "A Clean") << "changed on the audio thread";
    processor.applyMidiRequests();
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    EXPECT_EQ (processor.getCurrentPresetName(), "Thrash Rhythm");
    EXPECT_FALSE (processor.isPresetEdited());

    play ({ juce::MidiMessage::programChange (3, 17) });
    processor.applyMidiRequests();
    EXPECT_EQ (processor.getCurrentPresetName(), "b Lead");
    EXPECT_FLOAT_EQ (valueOf (processor, "revMix"), 70.0f);
    play ({ juce::MidiMessage::programChange (3, 16) });
    processor.applyMidiRequests();
    EXPECT_EQ (processor.getCurrentPresetName(), "A Clean");

    const auto before = rigXml (processor);
    play ({ juce::MidiMessage::programChange (1, 18), juce::MidiMessage::programChange (1, 127) });
    processor.applyMidiRequests();
    EXPECT_TRUE (sameRig (*rigXml (processor), *before));
    EXPECT_FALSE (processor.getEditHistory().canUndo()); // MIDI makes no undo steps
}

TEST_F (Midi, BindingsLiveInTheStateAndDamagedOnesAreLeftOut)
{
    ASSERT_TRUE (midi.bind (7, "outGain"));
    ASSERT_TRUE (midi.bind (7, "revMix"));
    ASSERT_TRUE (midi.bind (64, "dlyOn"));
    auto xml = xmlOf (saveState (processor));

    RigmontProcessor restored;
    restored.getMidiControl().bind (1, "ampGain"); // replaced by the state's
    restore (restored, blobOf (*xml));
    const auto& kept = restored.getMidiControl().getMappings();
    ASSERT_EQ (kept.size(), 3u);
    EXPECT_EQ (restored.getMidiControl().controllerFor ("outGain"), 7);
    EXPECT_EQ (restored.getMidiControl().controllerFor ("revMix"), 7);
    EXPECT_EQ (restored.getMidiControl().controllerFor ("dlyOn"), 64);
    EXPECT_EQ (restored.getMidiControl().controllerFor ("ampGain"), -1);

    auto* bindings = xml->getChildByName ("MIDI");
    ASSERT_NE (bindings, nullptr);
    for (const auto& [cc, id] : std::vector<std::pair<const char*, const char*>> {
             { "128", "ampBass" }, { "-1", "ampMid" }, { "x", "ampTreble" }, { "5", "noSuch" }, { "", "ampDepth" } })
    {
        auto* map = bindings->createNewChildElement ("MAP");
        map->setAttribute ("cc", cc);
        map->setAttribute ("id", id);
    }
    restore (restored, blobOf (*xml));
    EXPECT_EQ (restored.getMidiControl().getMappings().size(), 3u);

    // A state without bindings (today's, or one saved without any) has none.
    xml->deleteAllChildElementsWithTagName ("MIDI");
    restore (restored, blobOf (*xml));
    EXPECT_TRUE (restored.getMidiControl().getMappings().empty());
}

// Controllers, program changes, notes, long system exclusive messages and
// more messages than the queue holds: the audio thread records what it can
// and never touches the heap.
TEST_F (Midi, TheAudioThreadRecordsWithoutTouchingTheHeap)
{
    ASSERT_TRUE (midi.bind (1, "ampGain"));
    ASSERT_TRUE (midi.bind (2, "drvOn"));
    ASSERT_TRUE (midi.bind (3, "ampModel"));
    std::vector<juce::uint8> sysex (1000, 0x11);
    juce::MidiBuffer busy;
    for (int i = 0; i < MidiControl::queueCapacity + 100; ++i)
        busy.addEvent (cc (1 + i % 3, i % 128), i % 256);
    busy.addEvent (juce::MidiMessage::createSysExMessage (sysex.data(), (int) sysex.size()), 5);
    busy.addEvent (juce::MidiMessage::programChange (1, 3), 7);
    busy.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 9);

    juce::AudioBuffer<float> audio (2, 256);
    long heapCalls = 0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
            audio.setSample (0, i, 0.2f * std::sin (0.03f * (float) (block * 256 + i)));
        audio.copyFrom (1, 0, audio, 0, 0, 256);
        juce::MidiBuffer midiIn (block % 4 == 0 ? busy : juce::MidiBuffer());
        midiIn.addEvent (cc (1, block % 128), 0);
        {
            AllocationGuard guard;
            processor.processBlock (audio, midiIn);
            heapCalls += guard.heapCalls();
        }
        processor.applyMidiRequests();
    }
    EXPECT_EQ (heapCalls, 0);
    EXPECT_NEAR (valueOf (processor, "ampGain"), 10.0f * 39.0f / 127.0f, 0.01f); // on the knob's 0.01 grid
}

// In a host, the plug-in's own pump hands the requests to the message
// thread a few milliseconds after the block, for every instance; one that
// goes away with requests still waiting takes them with it.
TEST_F (Midi, ThePumpAppliesWhatArrivesOnTheMessageThreadForEveryInstance)
{
    RigmontProcessor second;
    second.prepareToPlay (48000.0, 128);
    for (auto* p : { &processor, &second })
        ASSERT_TRUE (p->getMidiControl().bind (30, "revMix"));
    {
        RigmontProcessor leaving;
        leaving.getMidiControl().bind (30, "revMix");
        juce::MidiBuffer buffer;
        buffer.addEvent (cc (30, 1), 0);
        juce::AudioBuffer<float> audio (2, 128);
        leaving.processBlock (audio, buffer);
    }
    play ({ cc (30, 127) });
    juce::MidiBuffer buffer;
    buffer.addEvent (cc (30, 0), 0);
    juce::AudioBuffer<float> audio (2, 128);
    second.processBlock (audio, buffer);

    pumpUntil ([&] { return valueOf (processor, "revMix") == 100.0f && valueOf (second, "revMix") == 0.0f; });
    EXPECT_FLOAT_EQ (valueOf (processor, "revMix"), 100.0f);
    EXPECT_FLOAT_EQ (valueOf (second, "revMix"), 0.0f);
}
