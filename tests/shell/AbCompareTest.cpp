// The A/B compare: two whole settings per instance, switched and copied as
// undoable steps, both kept in the state in a form today's and older builds
// read as they should.
#include "ImpulseTestFiles.h"
#include "RigTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class Compare : public ::testing::Test
{
protected:
    TemporaryHome home;
    ScratchFolder files;
    RigmontProcessor processor;
    AbCompare& compare = processor.getCompare();

    // A as a player sets it up, then B made from it and changed everywhere.
    void setUpBoth()
    {
        processor.setCurrentProgram (6);
        processor.loadImpulseFile (0, writeTestImpulse (files / "A.wav"));
        processor.setChainOrder ({ 2, 0, 1, 3 });
        setValue (processor, "ampGain", 3.0f);
        compare.select (AbCompare::b);
        processor.setCurrentProgram (12);
        processor.loadCapture (writeCapture (files / "B.nam"));
        processor.setChainOrder ({ 3, 2, 1, 0 });
        setValue (processor, "revMix", 55.0f);
    }
};
} // namespace

TEST_F (Compare, BStartsAsAAsItIsWhenFirstChosen)
{
    processor.setCurrentProgram (6);
    setValue (processor, "ampGain", 1.0f);
    const auto a = rigXml (processor);
    compare.select (AbCompare::b);
    EXPECT_EQ (compare.getSounding(), AbCompare::b);
    EXPECT_TRUE (sameRig (*rigXml (processor), *a));

    // From then on they are two settings: a change of B is not A's.
    setValue (processor, "ampGain", 9.0f);
    compare.select (AbCompare::a);
    EXPECT_TRUE (sameRig (*rigXml (processor), *a));
}

TEST_F (Compare, TheSwitchChangesTheWholeRig)
{
    setUpBoth();
    const auto settingA = [&] {
        compare.select (AbCompare::a);
        return rigXml (processor);
    }();
    EXPECT_EQ (processor.getCurrentPresetName(), "Thrash Rhythm");
    EXPECT_EQ (processor.getChainOrder(), (ChainOrder { 2, 0, 1, 3 }));
    EXPECT_EQ (processor.getImpulsePath (0), (files / "A.wav").getFullPathName());
    EXPECT_EQ (processor.getCapturePath(), "");
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 3.0f);

    compare.select (AbCompare::b);
    EXPECT_EQ (processor.getCurrentPresetName(), "Bass: SVT Rock");
    EXPECT_EQ (processor.getChainOrder(), (ChainOrder { 3, 2, 1, 0 }));
    EXPECT_EQ (processor.getCapturePath(), (files / "B.nam").getFullPathName());
    EXPECT_FLOAT_EQ (valueOf (processor, "revMix"), 55.0f);

    compare.select (AbCompare::a);
    EXPECT_TRUE (sameRig (*rigXml (processor), *settingA));
}

TEST_F (Compare, CopiesGoEitherWay)
{
    setUpBoth(); // B sounds
    const auto b = rigXml (processor);

    compare.copy (AbCompare::b, AbCompare::a); // the sounding one over the waiting one
    compare.select (AbCompare::a);
    EXPECT_TRUE (sameRig (*rigXml (processor), *b));

    setValue (processor, "ampGain", 8.0f);
    const auto changedA = rigXml (processor);
    compare.copy (AbCompare::b, AbCompare::a); // the waiting one onto the rig
    EXPECT_EQ (compare.getSounding(), AbCompare::a);
    EXPECT_TRUE (sameRig (*rigXml (processor), *b));

    // Both are steps: undone, the rig is the changed A again.
    EXPECT_EQ (processor.getEditHistory().getUndoDescription(), "Copy B to A");
    ASSERT_TRUE (processor.getEditHistory().undo());
    EXPECT_TRUE (sameRig (*rigXml (processor), *changedA));
}

// Before B is first chosen it is A: copying either way changes nothing, so
// it is no step to undo and tells the host of no change.
TEST_F (Compare, CopiesBeforeBIsFirstChosenAreNoSteps)
{
    setValue (processor, "ampGain", 4.0f);
    processor.getEditHistory().clear();
    const auto a = rigXml (processor);
    compare.copy (AbCompare::b, AbCompare::a);
    compare.copy (AbCompare::a, AbCompare::b);
    EXPECT_FALSE (processor.getEditHistory().canUndo());
    EXPECT_TRUE (sameRig (*rigXml (processor), *a));

    juce::ValueTree state ("VelmorRigmont");
    compare.writeTo (state);
    EXPECT_FALSE (state.getChildWithName ("COMPARE").isValid()); // still one setting

    compare.select (AbCompare::b);
    setValue (processor, "ampGain", 6.0f);
    compare.copy (AbCompare::a, AbCompare::b);
    EXPECT_EQ (processor.getEditHistory().getUndoDescription(), "Copy A to B");
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 4.0f);
}

TEST_F (Compare, SwitchesAreUndoable)
{
    setUpBoth();
    auto& history = processor.getEditHistory();
    const auto b = rigXml (processor);
    compare.select (AbCompare::a);
    const auto a = rigXml (processor);
    EXPECT_EQ (history.getUndoDescription(), "Switch to A");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (compare.getSounding(), AbCompare::b);
    EXPECT_TRUE (sameRig (*rigXml (processor), *b));
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (compare.getSounding(), AbCompare::a);
    EXPECT_TRUE (sameRig (*rigXml (processor), *a));
}

TEST_F (Compare, TheStateKeepsBothSettings)
{
    setUpBoth();
    const auto b = rigXml (processor);
    compare.select (AbCompare::a);
    const auto a = rigXml (processor);
    compare.select (AbCompare::b);

    RigmontProcessor restored;
    restore (restored, saveState (processor));
    EXPECT_EQ (restored.getCompare().getSounding(), AbCompare::b);
    EXPECT_TRUE (sameRig (*rigXml (restored), *b));
    restored.getCompare().select (AbCompare::a);
    EXPECT_TRUE (sameRig (*rigXml (restored), *a));
}

// A state of today's format (and of any older build) has no compare: it
// loads as A, with B equal to A.
TEST_F (Compare, AStateWithoutTheCompareLoadsAsAWithBEqualToA)
{
    setUpBoth();
    auto old = xmlOf (saveState (processor));
    old->deleteAllChildElementsWithTagName ("COMPARE");

    RigmontProcessor restored;
    restore (restored, blobOf (*old));
    EXPECT_EQ (restored.getCompare().getSounding(), AbCompare::a);
    const auto loaded = rigXml (restored);
    EXPECT_TRUE (sameRig (*loaded, *rigXml (processor)));
    restored.getCompare().select (AbCompare::b);
    EXPECT_TRUE (sameRig (*rigXml (restored), *loaded));
}

// An older build reads a state's parameters from the direct children that
// carry a parameter's "id", and its extra state from the root's
// attributes. What this build adds beside them carries no id, so an older
// build loads the sounding setting, and what it reads is exactly that.
TEST_F (Compare, ANewerStateLoadsInAnOlderBuildAsItsSoundingSetting)
{
    setUpBoth();
    processor.getMidiControl().bind (7, "outGain");
    const auto state = xmlOf (saveState (processor));
    ASSERT_NE (state->getChildByName ("COMPARE"), nullptr);
    ASSERT_NE (state->getChildByName ("MIDI"), nullptr);

    auto asOlderBuildsRead = std::make_unique<juce::XmlElement> (*state);
    for (auto* child : state->getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            continue;
        EXPECT_FALSE (child->hasAttribute ("id")) << child->getTagName();
        EXPECT_FALSE (child->hasAttribute ("value")) << child->getTagName();
        asOlderBuildsRead->deleteAllChildElementsWithTagName (child->getTagName());
    }
    EXPECT_TRUE (sameRig (*asOlderBuildsRead, *rigXml (processor)));

    RigmontProcessor older;
    restore (older, blobOf (*asOlderBuildsRead));
    EXPECT_TRUE (sameRig (*rigXml (older), *rigXml (processor)));
}

TEST_F (Compare, PresetsHoldOnlyTheSoundingSetting)
{
    setUpBoth();
    processor.getMidiControl().bind (7, "outGain");
    ASSERT_TRUE (processor.saveUserPreset ("Both"));
    const auto preset = juce::parseXML (RigmontProcessor::presetsFolder().getChildFile ("Both.vrig"));
    ASSERT_NE (preset, nullptr);
    for (auto* child : preset->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM")) << child->getTagName();
    EXPECT_FALSE (preset->hasAttribute ("presetEdited"));
}

// A file missing at restore is still part of its setting: switching away and
// back keeps the path for when the file returns.
TEST_F (Compare, AFileMissingAtRestoreStaysWithItsSetting)
{
    const auto gone = (files / "Unplugged drive").getChildFile ("Cab.wav").getFullPathName();
    auto state = xmlOf (saveState (processor));
    state->setAttribute ("irA", gone);
    restore (processor, blobOf (*state));
    ASSERT_EQ (xmlOf (saveState (processor))->getStringAttribute ("irA"), gone);

    compare.select (AbCompare::b);
    processor.clearImpulseSlot (0);
    EXPECT_EQ (xmlOf (saveState (processor))->getStringAttribute ("irA"), "");
    compare.select (AbCompare::a);
    EXPECT_EQ (xmlOf (saveState (processor))->getStringAttribute ("irA"), gone);
}
