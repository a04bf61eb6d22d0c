// Undo and redo from the editor: the keys, whatever has the focus, and the
// steps the editor's own edits make.
#include "DisplaySupport.h"
#include "EditorTestSupport.h"
#include "MouseEvents.h"

#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class UndoKeysTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    OpenEditor open;
    RigmontProcessor& processor = open.processor;
    MainPanel& panel = open.panel;
    EditHistory& history = processor.getEditHistory();

    bool press (int key, juce::ModifierKeys mods) { return open.editor->keyPressed (juce::KeyPress (key, mods, 0)); }
};
} // namespace

TEST_F (UndoKeysTest, CtrlZUndoesAndCtrlShiftZOrCtrlYRedo)
{
    auto& slider = dynamic_cast<Knob*> (panel.findControl ("inGain"))->getSlider();
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    const double before = parameterValue (processor, "inGain");
    drag (slider, centre, centre + juce::Point<float> (0, -60));
    const double after = parameterValue (processor, "inGain");
    ASSERT_NE (after, before);
    EXPECT_EQ (history.getUndoDescription(), "Input Gain");

    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    EXPECT_TRUE (press ('z', command));
    EXPECT_EQ (parameterValue (processor, "inGain"), before);
    EXPECT_TRUE (press ('Z', command | shift));
    EXPECT_EQ (parameterValue (processor, "inGain"), after);
    EXPECT_TRUE (press ('z', command));
    EXPECT_TRUE (press ('y', command));
    EXPECT_EQ (parameterValue (processor, "inGain"), after);
    // With nothing left to redo the key is still the editor's.
    EXPECT_TRUE (press ('y', command));
    EXPECT_FALSE (press ('z', {}));
}

TEST_F (UndoKeysTest, PedalMovesFilesAndCapturesAreStepsOfTheirOwn)
{
    juce::TemporaryFile holder;
    const auto folder = holder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    struct Case
    {
        const char* step;
        std::function<void()> edit;
    };
    const std::vector<Case> cases {
        { "Pedal Order", [&] { panel.getChainStrip().movePedal (0, 3); } },
        { "Load IR (Mic B)",
          [&] { panel.getIrLoader (1).loadChosenFile (writeTestImpulse (folder.getChildFile ("B.wav"))); } },
        { "Remove IR (Mic B)", [&] { panel.getIrLoader (1).getRemoveButton().triggerClick(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.step);
        const auto before = saveState (processor);
        c.edit();
        pumpMessages();
        EXPECT_EQ (history.getUndoDescription(), c.step);
        ASSERT_TRUE (history.undo());
        EXPECT_EQ (xmlOf (saveState (processor))->toString(), xmlOf (before)->toString());
        ASSERT_TRUE (history.redo());
    }
    folder.deleteRecursively();
}

// The keys as the window system delivers them, to the window the editor
// sits in (the standalone's, a host's): with no control focused, as after a
// click on a button or a turn of the wheel, they still undo; with a control
// focused, once.
TEST (OnScreenUndoKeys, TheKeysUndoThroughTheWindowWhateverHasTheFocus)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";
    prepareBareDisplay();
    TemporaryHome home;
    OpenEditor open;
    juce::Component window;
    window.setBounds (0, 0, RigmontEditor::defaultWidth, RigmontEditor::defaultHeight + 30);
    open.editor->setTopLeftPosition (0, 30); // below a notice, as in the standalone
    window.addAndMakeVisible (*open.editor);
    window.addToDesktop (0);
    window.setVisible (true);

    auto& processor = open.processor;
    // Three turns of the knob, each its own step: apart by more than a pause.
    double now = 0.0;
    processor.getEditHistory().clock = [&] { return now; };
    for (const float gain : { 2.0f, 4.0f, 6.0f })
    {
        now += 2.0 * EditHistory::continuationMilliseconds;
        auto& parameter = parameterOf (processor, "ampGain");
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (gain));
        parameter.endChangeGesture();
    }
    const auto press = [&] (juce::ModifierKeys mods, int key) {
        return window.getPeer()->handleKeyPress (juce::KeyPress (key, mods, 0));
    };
    const auto command = juce::ModifierKeys::commandModifier;

    juce::Component::unfocusAllComponents();
    EXPECT_TRUE (press (command, 'z'));
    EXPECT_DOUBLE_EQ (parameterValue (processor, "ampGain"), 4.0);

    auto& slider = dynamic_cast<Knob*> (open.panel.findControl ("inGain"))->getSlider();
    slider.grabKeyboardFocus();
    ASSERT_TRUE (slider.hasKeyboardFocus (false));
    EXPECT_TRUE (press (command, 'z'));
    EXPECT_DOUBLE_EQ (parameterValue (processor, "ampGain"), 2.0);

    juce::Component::unfocusAllComponents();
    EXPECT_TRUE (press (command | juce::ModifierKeys::shiftModifier, 'z'));
    EXPECT_DOUBLE_EQ (parameterValue (processor, "ampGain"), 4.0);
    EXPECT_FALSE (press ({}, 'z'));

    window.removeFromDesktop();
    window.removeChildComponent (open.editor.get());
}
