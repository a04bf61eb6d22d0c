// The whole editor in a window on a display, driven through the window as
// the system drives it: where keys go after a click, and how large the
// window may grow on the screen it is on. Needs an X display (CTest runs
// these under xvfb-run).
#include "EditorTestSupport.h"
#include "DisplaySupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// A window like the standalone app's: a title strip over the editor, the
// window following the editor's size.
struct FramedWindow : juce::Component
{
    static constexpr int titleHeight = 30;
    explicit FramedWindow (juce::Component& editor) : content (editor)
    {
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, titleHeight);
        childBoundsChanged (&content);
    }
    ~FramedWindow() override { removeChildComponent (&content); }
    void childBoundsChanged (juce::Component*) override { setSize (content.getWidth(), content.getBottom()); }
    juce::Component& content;
};

class OnScreenEditor : public ::testing::Test
{
protected:
    PreparedDisplay preparedDisplay; // before the editor
    OpenEditor open;
    std::unique_ptr<FramedWindow> window;
    juce::int64 time = juce::Time::currentTimeMillis();

    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";
    }

    void TearDown() override
    {
        if (window != nullptr)
            window->removeFromDesktop();
        window.reset();
    }

    void showWindow (juce::Point<int> offset = {})
    {
        window = std::make_unique<FramedWindow> (*open.editor);
        window->setTopLeftPosition (screen().getPosition() + offset);
        window->addToDesktop (0);
        window->setVisible (true);
        pumpMessages();
    }

    static juce::Rectangle<int> screen()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    }

    // The mouse through the window, at a point of any component in it.
    void mouse (juce::Component& target, juce::Point<float> local, bool buttonDown)
    {
        time += 30;
        window->getPeer()->handleMouseEvent (
            juce::MouseInputSource::InputSourceType::mouse, window->getLocalPoint (&target, local),
            buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
    void click (juce::Component& target, juce::Point<float> local)
    {
        mouse (target, local, false);
        mouse (target, local, true);
        mouse (target, local, false);
    }
    void press (const juce::KeyPress& key) { window->getPeer()->handleKeyPress (key); }
};
} // namespace

// Ctrl+Left after a click on a pedal moves that pedal, whatever had the keys
// before (here the response display, whose arrows move a post-EQ band).
TEST_F (OnScreenEditor, AClickedTileTakesTheKeys)
{
    showWindow();
    auto& strip = open.panel.getChainStrip();
    auto& display = open.panel.getResponseDisplay();
    display.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return display.hasKeyboardFocus (false); }));

    const auto band = [&] (const char* id) { return parameterValue (open.processor, id); };
    const double freq = band ("eq3Freq"), gain = band ("eq3Gain");
    const auto& drive = strip.getTiles()[(size_t) strip.findTile ("p2")];
    click (strip, drive.bounds.getCentre().translated (10.0f, 6.0f));
    EXPECT_TRUE (strip.hasKeyboardFocus (false));
    EXPECT_EQ (strip.getFocusedTile(), strip.findTile ("p2"));

    press (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::commandModifier, 0));
    EXPECT_EQ (open.processor.getChainOrder(), (ChainOrder { 0, 2, 1, 3 }));
    EXPECT_EQ (band ("eq3Freq"), freq);
    EXPECT_EQ (band ("eq3Gain"), gain);

    // The speaker and the response display take the keys on a click too.
    auto& speaker = open.panel.getSpeakerView();
    setParameter (open.processor, "micADist", 10.0f);
    click (speaker, speaker.getMicPoint (0));
    EXPECT_TRUE (speaker.hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_LT (parameterValue (open.processor, "micADist"), 10.0);
    EXPECT_EQ (open.processor.getChainOrder(), (ChainOrder { 0, 2, 1, 3 }));
}

// The preset box's arrows swap the whole rig, so only a player who reached
// the box with Tab uses them: not after a preset was picked with the mouse,
// nor when the window hands the box the focus after a menu closed.
TEST_F (OnScreenEditor, OnlyTabGivesThePresetBoxsArrowsToThePlayer)
{
    showWindow();
    auto& box = open.panel.getPresetBox();
    open.processor.setCurrentProgram (3);
    open.panel.tick();
    click (box, box.getLocalBounds().getCentre().toFloat());
    // The menu opens a moment after the click; then the player closes it.
    ASSERT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return ! box.isPopupActive(); }));
    pumpMessages();
    for (auto code : { juce::KeyPress::downKey, juce::KeyPress::rightKey })
        press (juce::KeyPress (code));
    pumpMessages();
    EXPECT_EQ (open.processor.getCurrentProgram(), 3);

    // Tab from the controls beside it: the arrows browse the presets.
    auto& next = open.panel.getPresetBar().getNextButton();
    next.grabKeyboardFocus();
    ASSERT_TRUE (next.hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)); // the box
    ASSERT_TRUE (box.hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0)); // previous
    ASSERT_TRUE (open.panel.getPresetBar().getPreviousButton().hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::tabKey)); // the box again
    ASSERT_TRUE (box.hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::downKey));
    pumpMessages();
    EXPECT_EQ (open.processor.getCurrentProgram(), 4);
}

// However far the player drags the resize corner, the window stays within
// the screen's usable area, at its proportions and no smaller than its
// smallest size; a size remembered from a larger screen shrinks to fit.
TEST_F (OnScreenEditor, TheWindowNeverGrowsPastTheScreen)
{
    // Away from the screen's corner: the resize corner must stay on it.
    showWindow ({ 150, 100 });
    // The system's own pointer out of the way: a window growing under it
    // gets a move of it with no button down (Windows sends one), which
    // would end the drag below.
    juce::Desktop::setMousePosition (screen().getTopLeft());
    pumpMessages();
    auto& editor = *open.editor;
    auto* corner = editor.resizableCorner.get();
    ASSERT_NE (corner, nullptr);
    const auto expectFits = [&] (const char* what) {
        SCOPED_TRACE (what);
        EXPECT_TRUE (screen().contains (window->getScreenBounds())) << window->getScreenBounds().toString();
        EXPECT_LE (std::abs (editor.getWidth() * 702.0 / 1296.0 - editor.getHeight()), 1.0)
            << editor.getBounds().toString();
        EXPECT_GE (editor.getWidth(), RigmontEditor::minWidth);
    };

    const auto grip = corner->getLocalBounds().getCentre().toFloat();
    mouse (*corner, grip, false);
    mouse (*corner, grip, true);
    for (auto far : { 200.0f, 800.0f, 3000.0f })
        mouse (*corner, grip.translated (far, far), true);
    mouse (*corner, grip.translated (3000.0f, 3000.0f), false);
    expectFits ("dragged far past the corner of the screen");
    // As large as the screen lets it be, not merely smaller.
    EXPECT_TRUE (window->getScreenBounds().getRight() >= screen().getRight() - 2
                 || window->getScreenBounds().getBottom() >= screen().getBottom() - 2)
        << window->getScreenBounds().toString();

    editor.getConstrainer()->setBoundsForComponent (&editor, { 0, FramedWindow::titleHeight, 2880, 1560 }, false, false,
                                                    true, true);
    expectFits ("asked for the largest size");

    // Reopened at a size from a larger screen.
    TearDown();
    open.editor->setSize (2880, 1560);
    showWindow();
    EXPECT_TRUE (pumpUntil ([&] { return screen().contains (window->getScreenBounds()); }));
    expectFits ("reopened");
}
