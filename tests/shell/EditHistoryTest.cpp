// Undo and redo: every kind of change the editor makes is one step that
// goes back and forth exactly; what the host or MIDI changes is never a
// step; the history stays within its bound.
#include "ImpulseTestFiles.h"
#include "RigTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vrig;
using namespace vrig::test;

namespace
{
class EditHistoryTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    ScratchFolder files;
    RigmontProcessor processor;
    EditHistory& history = processor.getEditHistory();

    juce::File impulse() const { return writeTestImpulse (files / "Greenback 57.wav"); }
};

struct StepCase
{
    const char* name;
    std::function<void (RigmontProcessor&, const juce::File& folder)> setUp; // made outside the history
    std::function<void (RigmontProcessor&, const juce::File& folder)> edit;
    const char* stepName;
};

void recorded (RigmontProcessor& p, const juce::String& name, const std::function<void()>& edit)
{
    p.getEditHistory().record (name, edit);
}
} // namespace

TEST_F (EditHistoryTest, EveryKindOfChangeIsOneStepThatGoesBackAndForth)
{
    const auto nothing = [] (RigmontProcessor&, const juce::File&) {};
    const auto withImpulse = [] (RigmontProcessor& p, const juce::File& folder) {
        p.loadImpulseFile (0, writeTestImpulse (folder.getChildFile ("Old.wav")));
    };
    const auto withCapture = [] (RigmontProcessor& p, const juce::File& folder) {
        p.loadCapture (writeCapture (folder.getChildFile ("Old.nam")));
    };
    const std::vector<StepCase> cases {
        { "knob turn", nothing,
          [] (RigmontProcessor& p, const juce::File&) {
              dragTo (p, "ampGain", { 6, 7, 8.5f });
          },
          "Amp Gain" },
        { "switch click", nothing, [] (RigmontProcessor& p, const juce::File&) { dragTo (p, "drvOn", { 1 }); },
          "Drive" },
        { "choice", nothing, [] (RigmontProcessor& p, const juce::File&) { dragTo (p, "ampModel", { 3 }); },
          "Amp Model" },
        { "microphone drag (two controls at once)", nothing,
          [] (RigmontProcessor& p, const juce::File&) {
              auto& tree = p.getParameterState();
              auto* position = tree.getParameter ("micAPos");
              auto* distance = tree.getParameter ("micADist");
              position->beginChangeGesture();
              distance->beginChangeGesture();
              position->setValueNotifyingHost (0.8f);
              distance->setValueNotifyingHost (0.3f);
              distance->endChangeGesture();
              position->endChangeGesture();
          },
          "Mic A Distance" },
        { "pedal order", nothing,
          [] (RigmontProcessor& p, const juce::File&) {
              recorded (p, "Pedal Order", [&] { p.setChainOrder ({ 3, 2, 1, 0 }); });
          },
          "Pedal Order" },
        { "impulse file loaded", nothing,
          [] (RigmontProcessor& p, const juce::File& folder) {
              recorded (p, "Load IR", [&] { p.loadImpulseFile (1, writeTestImpulse (folder.getChildFile ("B.wav"))); });
          },
          "Load IR" },
        { "impulse file replaced", withImpulse,
          [] (RigmontProcessor& p, const juce::File& folder) {
              recorded (p, "Load IR",
                        [&] { p.loadImpulseFile (0, writeTestImpulse (folder.getChildFile ("New.wav"))); });
          },
          "Load IR" },
        { "impulse file cleared", withImpulse,
          [] (RigmontProcessor& p, const juce::File&) { recorded (p, "Clear IR", [&] { p.clearImpulseSlot (0); }); },
          "Clear IR" },
        { "capture loaded", nothing,
          [] (RigmontProcessor& p, const juce::File& folder) {
              recorded (p, "Load Capture", [&] { p.loadCapture (writeCapture (folder.getChildFile ("Lead.nam"))); });
          },
          "Load Capture" },
        { "capture cleared", withCapture,
          [] (RigmontProcessor& p, const juce::File&) { recorded (p, "Clear Capture", [&] { p.clearCapture(); }); },
          "Clear Capture" },
        { "factory preset", nothing,
          [] (RigmontProcessor& p, const juce::File&) { recorded (p, "Preset", [&] { p.setCurrentProgram (14); }); },
          "Preset" },
        { "user preset",
          [] (RigmontProcessor& p, const juce::File&) {
              p.setCurrentProgram (9);
              p.saveUserPreset ("Mine");
              p.setCurrentProgram (2);
              setValue (p, "revMix", 40.0f);
          },
          [] (RigmontProcessor& p, const juce::File&) {
              recorded (p, "Preset",
                        [&] { p.loadUserPreset (RigmontProcessor::presetsFolder().getChildFile ("Mine.vrig")); });
          },
          "Preset" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RigmontProcessor p;
        c.setUp (p, files.folder);
        auto& steps = p.getEditHistory();
        steps.clear();

        const auto before = rigXml (p);
        c.edit (p, files.folder);
        const auto after = rigXml (p);
        ASSERT_FALSE (sameRig (*before, *after));
        ASSERT_TRUE (steps.canUndo());
        EXPECT_EQ (steps.getUndoDescription(), c.stepName);

        ASSERT_TRUE (steps.undo());
        EXPECT_TRUE (sameRig (*rigXml (p), *before)) << rigXml (p)->toString() << before->toString();
        EXPECT_FALSE (steps.canUndo()); // one step, not one per value
        ASSERT_TRUE (steps.canRedo());
        EXPECT_EQ (steps.getRedoDescription(), c.stepName);

        ASSERT_TRUE (steps.redo());
        EXPECT_TRUE (sameRig (*rigXml (p), *after));
    }
}

TEST_F (EditHistoryTest, HostAndMidiChangesAreNoStepsAndUndoGoesBackToBeforeTheGesture)
{
    setValue (processor, "ampGain", 9.0f); // as host automation would
    processor.getMidiControl().bind (20, "ampBass");
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 127), 0);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    processor.processBlock (audio, midi);
    ASSERT_TRUE (processor.applyMidiRequests());
    ASSERT_FLOAT_EQ (valueOf (processor, "ampBass"), 10.0f);
    dragTo (processor, "ampTreble", {}); // a click that moves nothing
    EXPECT_FALSE (history.canUndo());

    dragTo (processor, "ampGain", { 4.0f, 2.0f });
    setValue (processor, "ampGain", 7.0f); // the host moves it afterwards
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 9.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "ampBass"), 10.0f);
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 2.0f);
}

// A wheel or a held key moves a control notch by notch, each notch a
// gesture: those in quick succession are one step, until a pause, another
// control or an undo comes between.
TEST_F (EditHistoryTest, NotchesOfOneControlInQuickSuccessionAreOneStep)
{
    double now = 1000.0;
    history.clock = [&] { return now; };
    const auto notches = [&] (const char* id, std::initializer_list<float> values) {
        for (float value : values)
        {
            dragTo (processor, id, { value });
            now += 100.0;
        }
    };
    const float gainAtFirst = valueOf (processor, "ampGain"), bassAtFirst = valueOf (processor, "ampBass");
    notches ("ampGain", { 6.0f, 7.0f, 8.0f });
    now += EditHistory::continuationMilliseconds; // a pause
    notches ("ampGain", { 9.0f, 9.5f });
    notches ("ampBass", { 2.0f });
    notches ("ampGain", { 3.0f }); // another control came between

    // Newest first: what each undo leaves, and the step it names.
    const std::pair<float, float> afterEachUndo[] = {
        { 9.5f, 2.0f }, { 9.5f, bassAtFirst }, { 8.0f, bassAtFirst }, { gainAtFirst, bassAtFirst }
    };
    for (const auto& [gain, bass] : afterEachUndo)
    {
        ASSERT_TRUE (history.undo());
        EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), gain);
        EXPECT_FLOAT_EQ (valueOf (processor, "ampBass"), bass);
    }
    EXPECT_FALSE (history.canUndo());

    // After an undo, the next notch starts a step of its own.
    ASSERT_TRUE (history.redo());
    notches ("ampGain", { 4.0f });
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 8.0f);
    EXPECT_EQ (history.getUndoDescription(), "Amp Gain");
}

// An undone file load puts the old file back and the microphone source as
// the player had it; a host change of another control since stays.
TEST_F (EditHistoryTest, UndoingAStepLeavesWhatItDidNotChange)
{
    const auto file = impulse();
    history.record ("Load IR", [&] { processor.loadImpulseFile (0, file); });
    ASSERT_FLOAT_EQ (valueOf (processor, "micASource"), 1.0f);
    setValue (processor, "revMix", 33.0f);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.getImpulsePath (0), "");
    EXPECT_FLOAT_EQ (valueOf (processor, "micASource"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, "revMix"), 33.0f);

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (processor.getImpulsePath (0), file.getFullPathName());
    EXPECT_FLOAT_EQ (valueOf (processor, "micASource"), 1.0f);
}

TEST_F (EditHistoryTest, AnEditThatChangesNothingIsNoStep)
{
    history.record ("Pedal Order", [&] { processor.setChainOrder (defaultChainOrder); });
    history.record ("Preset", [&] { processor.setCurrentProgram (0); });
    EXPECT_FALSE (history.canUndo());
}

TEST_F (EditHistoryTest, TheHistoryKeepsItsNewestStepsWithinItsBound)
{
    constexpr int steps = 1500; // each keeps two snapshots of the rig
    for (int i = 0; i < steps; ++i)
        history.record ("Pedal Order", [&] {
            processor.setChainOrder (i % 2 == 0 ? ChainOrder { 3, 2, 1, 0 } : defaultChainOrder);
        });
    EXPECT_LE (history.getBytesKept(), EditHistory::maxBytes);

    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_GE (undone, EditHistory::minSteps);
    EXPECT_LT (undone, steps);
    // The newest steps were kept: undoing all of them lands on an order the
    // rig had along the way, never on a corrupted one.
    EXPECT_TRUE (isValidChainOrder (processor.getChainOrder()));
}
