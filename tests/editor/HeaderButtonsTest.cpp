// The header's undo and compare buttons: what they say, when they can be
// pressed, and that pressing them does what they say.
#include "EditorTestSupport.h"

#include "editor/CompareButtons.h"
#include "editor/HistoryButtons.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
void turn (RigmontProcessor& p, const juce::String& id, float value)
{
    auto& parameter = parameterOf (p, id);
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    parameter.endChangeGesture();
}

// A button pressed as a click would press it, at once.
void press (juce::Button& button)
{
    if (button.onClick)
        button.onClick();
}
} // namespace

TEST (HistoryButtonsTest, TheySayWhatTheyWouldUndoAndRedo)
{
    RigmontProcessor processor;
    HistoryButtons buttons (processor.getEditHistory());
    auto& undo = buttons.getUndoButton();
    auto& redo = buttons.getRedoButton();
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_FALSE (redo.isEnabled());
    EXPECT_EQ (undo.getTitle(), "Nothing to undo");

    turn (processor, "ampGain", 8.0f);
    buttons.refresh();
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_EQ (undo.getTitle(), "Undo Amp Gain");
    EXPECT_EQ (undo.getTooltip(), "Undo Amp Gain");

    press (undo);
    EXPECT_DOUBLE_EQ (parameterValue (processor, "ampGain"), 5.0);
    EXPECT_FALSE (undo.isEnabled());
    EXPECT_TRUE (redo.isEnabled());
    EXPECT_EQ (redo.getTitle(), "Redo Amp Gain");
    press (redo);
    EXPECT_DOUBLE_EQ (parameterValue (processor, "ampGain"), 8.0);
}

TEST (CompareButtonsTest, TheSwitchLightsWhatSoundsAndTheCopiesCopy)
{
    RigmontProcessor processor;
    CompareButtons buttons (processor.getCompare());
    auto& compare = processor.getCompare();
    EXPECT_TRUE (buttons.getSettingButton (AbCompare::a).getToggleState());
    EXPECT_FALSE (buttons.getSettingButton (AbCompare::b).getToggleState());
    EXPECT_EQ (buttons.getCopyButton (AbCompare::a).getTitle(), "Copy A over B");

    setParameter (processor, "revMix", 40.0f);
    press (buttons.getSettingButton (AbCompare::b)); // B starts as A
    EXPECT_EQ (compare.getSounding(), AbCompare::b);
    EXPECT_TRUE (buttons.getSettingButton (AbCompare::b).getToggleState());
    EXPECT_FALSE (buttons.getSettingButton (AbCompare::a).getToggleState());
    setParameter (processor, "revMix", 90.0f);

    press (buttons.getCopyButton (AbCompare::a)); // A over the B that sounds
    EXPECT_DOUBLE_EQ (parameterValue (processor, "revMix"), 40.0);
    press (buttons.getCopyButton (AbCompare::b)); // and back over A, which waits
    press (buttons.getSettingButton (AbCompare::a));
    EXPECT_DOUBLE_EQ (parameterValue (processor, "revMix"), 40.0);

    // Undone from anywhere, the switch follows.
    ASSERT_TRUE (processor.getEditHistory().undo());
    buttons.refresh();
    EXPECT_TRUE (buttons.getSettingButton (AbCompare::b).getToggleState());
}
