// MIDI learn in the editor: each control's menu learns and forgets its
// controller, badges show what a control follows or that it waits, and a
// right-click opens the menu without moving the control.
#include "DisplaySupport.h"
#include "EditorTestSupport.h"
#include "MouseEvents.h"

#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Drives MIDI learn without a window: a test runs the action stored in a menu item, feeds
// controller messages through the processor's audio callback, ticks the panel by hand, then reads
// the bindings and badges back. No timer or real MIDI device is involved, so a change is checked
// only after the step that should cause it.
class MidiLearnTest : public ::testing::Test
{
protected:
    // Declaration order matters: members are built from top to bottom, so the display is ready
    // before the editor exists and outlives it. The references below point into open and must stay
    // after it.
    PreparedDisplay display;
    OpenEditor open;
    RigmontProcessor& processor = open.processor;
    MainPanel& panel = open.panel;
    MidiLearn& learn = panel.getMidiLearn();
    MidiControl& midi = processor.getMidiControl();

    // A controller message arriving from the host, and the editor's next tick.
    void receive (int controller, int value)
    {
        // One message on channel 1, at the first sample of a silent 64-sample block. The order is
        // fixed: the block takes the message in, the requests it left are applied, and the tick
        // then brings the badges up to date.
        juce::MidiBuffer buffer;
        buffer.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
        juce::AudioBuffer<float> audio (2, 64);
        audio.clear();
        processor.processBlock (audio, buffer);
        processor.applyMidiRequests();
        panel.tick();
    }

    struct Item
    {
        juce::String text;
        bool enabled;
        std::function<void()> action;
    };
    // Flattens a menu into copies, so an action can still be run after the temporary menu it came
    // from is gone. Headings are dropped, so index 0 is the first entry below them.
    static std::vector<Item> items (const juce::PopupMenu& menu)
    {
        std::vector<Item> found;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSectionHeader)
                found.push_back ({ it.getItem().text, it.getItem().isEnabled, it.getItem().action });
        return found;
    }

    // Returns a pointer into the badge list, or null when the parameter has no badge. Look it up
    // again after each tick, as the tests do, rather than keeping the pointer.
    const MidiLearn::Badge* badgeOf (const juce::String& id) const
    {
        for (const auto& badge : learn.getBadges())
            if (badge.parameterId == id)
                return &badge;
        return nullptr;
    }
};
} // namespace

TEST_F (MidiLearnTest, TheMenuLearnsTheNextControllerThenForgetsIt)
{
    auto menu = items (learn.menuFor ("drvDrive"));
    ASSERT_EQ (menu.size(), 2u);
    EXPECT_EQ (menu[0].text, "MIDI Learn");
    EXPECT_EQ (menu[1].text, "Forget MIDI");
    EXPECT_FALSE (menu[1].enabled);

    // Running the action stands in for picking the item. The badge is looked for only after a
    // tick.
    menu[0].action();
    panel.tick();
    EXPECT_EQ (midi.getLearningParameter(), "drvDrive");
    ASSERT_NE (badgeOf ("drvDrive"), nullptr);
    EXPECT_EQ (badgeOf ("drvDrive")->text, "LEARN");
    EXPECT_EQ (items (learn.menuFor ("drvDrive"))[0].text, "Cancel MIDI Learn");

    receive (21, 90);
    EXPECT_EQ (midi.controllerFor ("drvDrive"), 21);
    ASSERT_NE (badgeOf ("drvDrive"), nullptr);
    EXPECT_EQ (badgeOf ("drvDrive")->text, "CC 21");
    // The badge sits on the control.
    auto* knob = panel.findControl ("drvDrive");
    // Badge bounds are in the panel's coordinates, so the knob's own bounds are converted before
    // the two are compared.
    const auto knobArea = panel.getLocalArea (knob, knob->getLocalBounds());
    EXPECT_TRUE (knobArea.contains (badgeOf ("drvDrive")->bounds)) << badgeOf ("drvDrive")->bounds.toString();

    // 127 is the highest value a controller can send, so the bound knob must land exactly on 10,
    // the top of its travel.
    receive (21, 127);
    EXPECT_DOUBLE_EQ (parameterValue (processor, "drvDrive"), 10.0);
    // Item texts are fixed when the menu is built, so a new one is needed to see the controller
    // number.
    menu = items (learn.menuFor ("drvDrive"));
    EXPECT_EQ (menu[1].text, "Forget MIDI (CC 21)");
    ASSERT_TRUE (menu[1].enabled);
    menu[1].action();
    panel.tick();
    // -1 means that no controller is bound.
    EXPECT_EQ (midi.controllerFor ("drvDrive"), -1);
    EXPECT_EQ (badgeOf ("drvDrive"), nullptr);
}

TEST_F (MidiLearnTest, BadgesShowOnlyOverControlsOnThePageShown)
{
    ASSERT_TRUE (midi.bind (7, "revMix"));  // EFFECTS
    // A second parameter on controller 7 is accepted and does not displace the first.
    ASSERT_TRUE (midi.bind (7, "outGain")); // the Output section, on every page
    ASSERT_TRUE (midi.bind (64, "drvOn"));  // PEDALS, the section's switch
    panel.selectPage (0);
    panel.tick();
    EXPECT_EQ (badgeOf ("revMix"), nullptr);
    EXPECT_NE (badgeOf ("outGain"), nullptr);
    ASSERT_NE (badgeOf ("drvOn"), nullptr);
    EXPECT_EQ (badgeOf ("drvOn")->text, "CC 64");

    panel.selectPage (3);
    panel.tick();
    EXPECT_NE (badgeOf ("revMix"), nullptr);
    EXPECT_EQ (badgeOf ("drvOn"), nullptr);
}

TEST_F (MidiLearnTest, TheListShowsEveryBindingAndRemovesTheOneChosen)
{
    ASSERT_TRUE (midi.bind (7, "revMix"));
    ASSERT_TRUE (midi.bind (7, "outGain"));
    ASSERT_TRUE (midi.bind (1, "ampGain"));
    // Controller 1 was bound last but is listed first: the list goes by controller number, not by
    // the order of binding.
    auto list = items (learn.bindingsMenu());
    juce::StringArray texts;
    for (const auto& item : list)
        texts.add (item.text);
    const auto arrow = juce::String::fromUTF8 (" \xe2\x86\x92 ");
    EXPECT_EQ (texts[0], "CC 1" + arrow + "Amp Gain");
    EXPECT_EQ (texts[1], "CC 7" + arrow + "Reverb Level");
    EXPECT_EQ (texts[2], "CC 7" + arrow + "Output Gain");

    // Entry 1 is Reverb Level on CC 7. Only that pair goes: Output Gain keeps the same controller,
    // and two of the three bindings remain.
    list[1].action();
    EXPECT_EQ (midi.controllerFor ("revMix"), -1);
    EXPECT_EQ (midi.controllerFor ("outGain"), 7);
    EXPECT_EQ (midi.getMappings().size(), 2u);

    midi.forget ("outGain");
    midi.forget ("ampGain");
    list = items (learn.bindingsMenu());
    EXPECT_FALSE (list.front().enabled); // a line that says how to make one
}

namespace
{
class OnScreenMidiLearn : public MidiLearnTest
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but TearDown still runs, which is why it
        // checks that the editor is on the desktop.
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";
        open.editor->addToDesktop (0);
        open.editor->setVisible (true);
    }
    void TearDown() override
    {
        if (open.editor->isOnDesktop())
            open.editor->removeFromDesktop();
    }
};
} // namespace

// Knobs, choices, switches and section switches: a right-click opens the
// menu and the control keeps its value; a left click still works.
TEST_F (OnScreenMidiLearn, ARightClickOpensTheMenuAndLeavesTheControlAsItWas)
{
    panel.selectPage (0);
    for (const auto* id : { "drvDrive", "drvType", "gateTrack", "drvOn" })
    {
        SCOPED_TRACE (id);
        auto* control = panel.findControl (id);
        ASSERT_NE (control, nullptr);
        // Knobs and choices wrap the component that really takes the mouse, so the events go to
        // the inner slider or combo box. The others take them directly.
        juce::Component* target = control;
        if (auto* knob = dynamic_cast<Knob*> (control))
            target = &knob->getSlider();
        if (auto* choice = dynamic_cast<Choice*> (control))
            target = &choice->getComboBox();

        const double before = parameterValue (processor, id);
        const auto centre = target->getLocalBounds().getCentre().toFloat();
        const auto right = juce::ModifierKeys::rightButtonModifier;
        target->mouseDown (mouseEvent (*target, centre, centre, right));
        // Dragging 40 pixels up would turn a knob if the right button were treated like the left.
        target->mouseDrag (mouseEvent (*target, centre + juce::Point<float> (0, -40), centre, right));
        target->mouseUp (mouseEvent (*target, centre, centre, right));
        // The menu is a modal window of its own; it closes before the next.
        EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        EXPECT_EQ (parameterValue (processor, id), before);
        // The history is shared by all four controls, so an undo step left by any of them fails
        // the test, even if the value came back to where it was.
        EXPECT_FALSE (processor.getEditHistory().canUndo());
    }

    auto* pill = dynamic_cast<juce::Button*> (panel.findControl ("gateTrack"));
    const double before = parameterValue (processor, "gateTrack");
    // The helper presses with the left button by default, so the switch that ignored the
    // right-click must now change.
    click (*pill, pill->getLocalBounds().getCentre().toFloat());
    EXPECT_NE (parameterValue (processor, "gateTrack"), before);
}
