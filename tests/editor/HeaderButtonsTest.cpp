// The header's undo and compare buttons: what they say, when they can be
// pressed, and that pressing them does what they say.
#include "DisplaySupport.h"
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

// A screen reader hears which setting sounds: both halves of A | B are
// switches, the sounding one on, and turning the other on switches to it.
// The framework builds accessibility handlers for what is on the desktop.
TEST (OnScreenCompareButtons, ScreenReadersHearWhichSettingSoundsAndCanSwitch)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";
    prepareBareDisplay();
    RigmontProcessor processor;
    CompareButtons buttons (processor.getCompare());
    buttons.setBounds (0, 0, 146, 24);
    buttons.addToDesktop (0);
    buttons.setVisible (true);

    const auto handler = [&] (int setting) { return buttons.getSettingButton (setting).getAccessibilityHandler(); };
    ASSERT_NE (handler (AbCompare::a), nullptr);
    ASSERT_NE (handler (AbCompare::b), nullptr);
    const auto checked = [&] (int setting) {
        const auto state = handler (setting)->getCurrentState();
        EXPECT_TRUE (state.isCheckable());
        return state.isChecked();
    };
    EXPECT_TRUE (checked (AbCompare::a));
    EXPECT_FALSE (checked (AbCompare::b));

    struct Toggle
    {
        int setting, soundsAfter;
    };
    // On B, on B again (it stays on: one of the two always sounds), on A.
    for (const auto& [setting, soundsAfter] :
         { Toggle { AbCompare::b, AbCompare::b }, Toggle { AbCompare::b, AbCompare::b },
           Toggle { AbCompare::a, AbCompare::a } })
    {
        ASSERT_TRUE (handler (setting)->getActions().invoke (juce::AccessibilityActionType::toggle));
        EXPECT_EQ (processor.getCompare().getSounding(), soundsAfter);
        EXPECT_EQ (checked (AbCompare::a), soundsAfter == AbCompare::a);
        EXPECT_EQ (checked (AbCompare::b), soundsAfter == AbCompare::b);
    }
    buttons.removeFromDesktop();
}
