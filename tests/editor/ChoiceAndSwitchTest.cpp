// Choices, pills and section power switches bound to their parameters.
#include "WidgetTestSupport.h"

#include "editor/Choice.h"
#include "editor/ParamPill.h"
#include "editor/Section.h"

namespace vrig::test
{
namespace
{

using ChoiceTest = WidgetTest;

// Takes each row through a fresh Choice and compares the box with the parameter itself, so the
// item texts need no copy here; only the count, starting index and starting text are spelled out.
TEST_F (ChoiceTest, ListsTheParameterChoicesAndStartsOnItsValue)
{
    const struct
    {
        const char* id;
        int items;
        int selectedIndex;
        const char* text;
    } cases[] {
        { "ampModel", 8, 1, "Brit 800" },
        { "micBType", 5, 2, "Ribbon 121" },
        { "revType", 4, 1, "Room" },
        { "dlySync", 14, 0, "Free" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Choice choice (state(), c.id, "");
        auto& box = choice.getComboBox();
        // Each row has to name a choice parameter, since the cast gives null for any other kind
        // and the checks below read through the pointer.
        auto* parameter = dynamic_cast<juce::AudioParameterChoice*> (state().getParameter (c.id));

        // Fatal on failure, because the loop below uses the expected count to index both the box
        // and the choices.
        ASSERT_EQ (box.getNumItems(), c.items);

        for (int i = 0; i < c.items; ++i)
        {
            // Ids run one above the index, because a ComboBox keeps id 0 for "nothing selected":
            // with 8 items, index 0 has id 1 and index 7 has id 8.
            EXPECT_EQ (box.getItemId (i), i + 1);
            EXPECT_EQ (box.getItemText (i), parameter->choices[i]);
        }

        EXPECT_EQ (box.getSelectedItemIndex(), c.selectedIndex);
        EXPECT_EQ (box.getText(), juce::String (c.text));
        EXPECT_EQ (choice.getTooltip(), parameter->getName (64));
    }
}

TEST_F (ChoiceTest, SelectingAnItemSetsTheParameterAsOneGesture)
{
    Choice choice (state(), "ampModel", "Model");
    // Created after the Choice, so the counts below are about the selection and not about setting
    // up the binding.
    HostView host (processor, parameter ("ampModel").getParameterIndex());

    // As the popup menu does when an item is picked.
    choice.getComboBox().setSelectedId (4);
    // Id 4 is index 3, the value the parameter takes. setSelectedId notifies asynchronously by
    // default, so messages have to be pumped before the parameter can follow.
    EXPECT_TRUE (pumpUntil ([&] { return juce::roundToInt (plainValue ("ampModel")) == 3; }));
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.gestures, 1);
    EXPECT_EQ (host.gestureEnds, 1);
}

TEST_F (ChoiceTest, ArrowKeysStepThroughTheItems)
{
    Choice choice (state(), "revType", "");
    auto& box = choice.getComboBox();

    // revType starts at index 1, so one step down gives 2.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (pumpUntil ([&] { return juce::roundToInt (plainValue ("revType")) == 2; }));

    // Two presses with no pumping between them still have to count as two steps, 2 to 1 to 0.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (pumpUntil ([&] { return juce::roundToInt (plainValue ("revType")) == 0; }));
    EXPECT_EQ (box.getText(), juce::String ("Plate"));
}

TEST_F (ChoiceTest, AutomationShowsTheNewItem)
{
    Choice choice (state(), "cabModel", "Cabinet");
    automate ("cabModel", 4.0f);
    // Nothing touches the box in this test, so index 4 can only have come from the parameter.
    EXPECT_TRUE (pumpUntil ([&] { return choice.getComboBox().getSelectedItemIndex() == 4; }));
    EXPECT_EQ (choice.getComboBox().getText(), juce::String ("8x10 Bass (SVT)"));
}

TEST_F (ChoiceTest, UnknownParameterGivesAnEmptyFreeSelector)
{
    Choice choice (state(), "noSuchParameter", "Ghost");
    EXPECT_FALSE (choice.isAttached());
    EXPECT_EQ (choice.getComboBox().getNumItems(), 0);
    EXPECT_TRUE (choice.getTooltip().isEmpty());
}

using SwitchTest = WidgetTest;

// The ways a user flips a switch without a pointing device's drag.
enum class Press
{
    // The traces below print these as numbers: 0 is a click, 1 the enter key and 2 the space key.
    click,
    enterKey,
    spaceKey
};

// Callers have to pump messages afterwards, as triggerClick only posts the click. For the keys,
// keyPressed must return true, which means the button consumed the key. The cast is needed because
// Button overrides that method as protected; the call is virtual, so it still reaches the button's
// own version.
void press (juce::Button& button, Press how)
{
    if (how == Press::click)
        button.triggerClick();
    else
        EXPECT_TRUE (static_cast<juce::Component&> (button).keyPressed (
            juce::KeyPress (how == Press::enterKey ? juce::KeyPress::returnKey : juce::KeyPress::spaceKey)));
}

TEST_F (SwitchTest, SectionPowerSwitchTogglesItsParameterThenCallsBack)
{
    for (auto how : { Press::click, Press::enterKey, Press::spaceKey })
    {
        SCOPED_TRACE ((int) how);
        // Set before the Section exists, so each pass starts switched off and this change stays
        // out of the toggle count.
        setPlain ("dlyOn", 0.0f);
        Section section ("Delay", &state(), "dlyOn", juce::Colours::blue);
        int toggles = 0;
        bool parameterWhenCalled = false;
        // Samples the parameter at the moment of the call, which is how the test proves the order:
        // a callback that ran before the parameter was written would store false on the first
        // press.
        section.onToggle = [&] {
            ++toggles;
            parameterWhenCalled = plainValue ("dlyOn") > 0.5f;
        };

        ASSERT_NE (section.getPowerButton(), nullptr);
        EXPECT_FALSE (section.isOn());

        press (*section.getPowerButton(), how);
        EXPECT_TRUE (pumpUntil ([&] { return toggles == 1; }));
        EXPECT_TRUE (parameterWhenCalled);
        EXPECT_TRUE (section.isOn());

        press (*section.getPowerButton(), how);
        EXPECT_TRUE (pumpUntil ([&] { return toggles == 2; }));
        EXPECT_FLOAT_EQ (plainValue ("dlyOn"), 0.0f);
        EXPECT_FALSE (section.isOn());
    }
}

TEST_F (SwitchTest, AutomatedEnableMovesTheSwitchAndRunsTheCallback)
{
    Section section ("Reverb", &state(), "revOn", juce::Colours::violet);
    int toggles = 0;
    section.onToggle = [&] { ++toggles; };

    automate ("revOn", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return section.isOn(); }));
    // Read as soon as the switch shows on: one automated change has to give exactly one callback,
    // although nobody pressed the button.
    EXPECT_EQ (toggles, 1);

    automate ("revOn", 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! section.isOn(); }));
    EXPECT_EQ (toggles, 2);
}

TEST_F (SwitchTest, SectionWithoutEnableParameterIsAlwaysOn)
{
    const struct
    {
        // Null in the first row, which alone must rule out a power button even though that row's
        // id names a real parameter.
        juce::AudioProcessorValueTreeState* tree;
        const char* id;
    } cases[] {
        { nullptr, "ampOn" },
        { &state(), "" },
    };

    for (const auto& c : cases)
    {
        Section section ("Input", c.tree, c.id, juce::Colours::teal);
        EXPECT_EQ (section.getPowerButton(), nullptr);
        EXPECT_TRUE (section.isOn());
    }
}

TEST_F (SwitchTest, PowerSwitchCarriesTheSectionAccentAndTooltip)
{
    Section section ("Amp", &state(), "ampOn", juce::Colours::orange);
    ASSERT_NE (section.getPowerButton(), nullptr);
    EXPECT_EQ (section.getPowerButton()->getLedColour(), juce::Colours::orange);
    EXPECT_EQ (section.getPowerButton()->getTooltip(), juce::String ("Enable Amp"));
    EXPECT_TRUE (section.getPowerButton()->getToggleState()); // the amp starts on
    EXPECT_EQ (section.getTitle(), juce::String ("Amp"));
}

TEST_F (SwitchTest, ParamPillTogglesItsBooleanParameter)
{
    for (auto how : { Press::click, Press::enterKey, Press::spaceKey })
    {
        SCOPED_TRACE ((int) how);
        // The processor outlives each pass and the pass before left the parameter on, so without
        // this reset the next press would switch it off.
        setPlain ("ampBright", 0.0f);
        ParamPill pill (state(), "ampBright", "BRIGHT", juce::Colours::yellow);
        HostView host (processor, parameter ("ampBright").getParameterIndex());

        EXPECT_TRUE (pill.getClickingTogglesState());
        EXPECT_EQ (pill.findColour (juce::TextButton::buttonOnColourId), juce::Colours::yellow);
        EXPECT_EQ (pill.getTooltip(), juce::String ("Amp Bright"));

        press (pill, how);
        EXPECT_TRUE (pumpUntil ([&] { return plainValue ("ampBright") > 0.5f; }));
        EXPECT_TRUE (pill.getToggleState());
        EXPECT_EQ (host.changes, 1);
        EXPECT_EQ (host.gestures, 1);
    }
}

TEST_F (SwitchTest, AutomatedBooleanLightsThePill)
{
    ParamPill pill (state(), "micBInvert", "INVERT", juce::Colours::red);
    automate ("micBInvert", 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return pill.getToggleState(); }));
    automate ("micBInvert", 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! pill.getToggleState(); }));
}

TEST_F (SwitchTest, PlainPillButtonOnlyPresses)
{
    PillButton button ("SAVE", juce::Colours::teal);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colours::teal);
    press (button, Press::spaceKey);
    EXPECT_TRUE (pumpUntil ([&] { return clicks == 1; }));
    // Checked only after the click has arrived, since before that the state would be off in any
    // case.
    EXPECT_FALSE (button.getToggleState());
}

} // namespace
} // namespace vrig::test
