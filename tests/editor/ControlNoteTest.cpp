// What became of a file the player just chose is told beside the control
// that chose it, long enough to read: the two impulse loaders, the capture
// loader and the preset bar.
#include "EditorTestSupport.h"
#include "MouseEvents.h"

#include "support/UserEnvironment.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class ControlNoteTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    OpenEditor open;
    MainPanel& panel = open.panel;
    ControlNote& note = panel.getFileNote();

    juce::Rectangle<int> inPanel (juce::Component& c) { return panel.getLocalArea (&c, c.getLocalBounds()); }

    // Right under or right over the control, pointing at its middle, and
    // wholly on the panel.
    void expectBeside (juce::Component& control)
    {
        const auto c = inPanel (control), n = note.getBounds();
        const bool under = n.getY() >= c.getBottom() && n.getY() - c.getBottom() <= 2;
        const bool over = n.getBottom() <= c.getY() && c.getY() - n.getBottom() <= 2;
        EXPECT_TRUE (under || over) << n.toString() << " for " << c.toString();
        EXPECT_TRUE (n.getX() <= c.getCentreX() && c.getCentreX() <= n.getRight()) << n.toString();
        EXPECT_TRUE (panel.getLocalBounds().contains (n)) << n.toString();
    }
};
} // namespace

TEST_F (ControlNoteTest, AMessageShowsBesideTheControlThatChoseTheFile)
{
    const auto notSound = home.folder.getChildFile ("notes.wav");
    notSound.replaceWithText ("these are not samples\n");
    const auto notCapture = home.folder.getChildFile ("broken.nam");
    notCapture.replaceWithText ("{");
    ASSERT_TRUE (open.processor.saveUserPreset ("Fragile"));
    panel.rebuildPresetMenu();
    RigmontProcessor::presetsFolder().getChildFile ("Fragile.vrig").replaceWithText ("<x/>");

    struct Case
    {
        const char* what;
        int page;
        juce::Component& control;
        std::function<void()> choose;
        const char* mentions;
    };
    const Case cases[] {
        { "mic A's impulse", 2, panel.getIrLoader (0), [&] { panel.getIrLoader (0).loadChosenFile (notSound); },
          "notes.wav" },
        { "mic B's impulse", 2, panel.getIrLoader (1), [&] { panel.getIrLoader (1).loadChosenFile (notSound); },
          "notes.wav" },
        { "a capture", 1, panel.getCaptureLoader(), [&] { panel.getCaptureLoader().loadChosenFile (notCapture); },
          "broken" },
        { "a user preset", 0, panel.getPresetBox(),
          [&] {
              open.processor.setCurrentProgram (2);
              panel.tick(); // the box shows the factory preset, as on screen
              panel.getPresetBox().setSelectedId (MainPanel::firstUserPresetId);
              pumpMessages();
          },
          "Fragile" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        panel.selectPage (c.page);
        c.choose();
        ASSERT_TRUE (note.isVisible());
        EXPECT_TRUE (note.getText().contains (c.mentions)) << note.getText();
        expectBeside (c.control);
        // Not only in the header's corner: there it is not at all.
        EXPECT_EQ (panel.getStatusTicks(), 0);
        // Another page hides what the note was about.
        panel.selectPage ((c.page + 1) % numPages);
        EXPECT_FALSE (note.isVisible());
    }
}

TEST_F (ControlNoteTest, ANoteStaysLongEnoughToReadWaitsUnderTheMouseAndGoesAtAClick)
{
    // Long enough to read at a relaxed pace, never for ever.
    const juce::String shortText ("Loaded capture \"x.nam\"");
    const auto longText = juce::String::repeatedString ("a reason ", 12);
    EXPECT_GE (ControlNote::ticksToRead (shortText), 4 * 60);
    EXPECT_GE (ControlNote::ticksToRead (longText), (int) (60.0 * longText.length() / 20.0));
    EXPECT_LE (ControlNote::ticksToRead (longText + longText + longText), 12 * 60);

    auto& loader = panel.getIrLoader (0);
    panel.selectPage (2);
    loader.onMessage (shortText);
    const int ticks = note.getTicksLeft();
    EXPECT_EQ (ticks, ControlNote::ticksToRead (shortText));
    for (int i = 0; i < ticks - 1; ++i)
        panel.tick();
    EXPECT_TRUE (note.isVisible());
    EXPECT_LT (note.getAlpha(), 1.0f); // fading out
    panel.tick();
    EXPECT_FALSE (note.isVisible());

    // Held while the mouse is over it; the count goes on once it leaves.
    loader.onMessage (longText);
    EXPECT_LE (note.getLines().size(), 3);
    note.mouseEnter (mouseEvent (note, { 5.0f, 5.0f }, { 5.0f, 5.0f }, {}));
    const int held = note.getTicksLeft();
    for (int i = 0; i < 2 * held; ++i)
        panel.tick();
    EXPECT_TRUE (note.isVisible());
    EXPECT_EQ (note.getTicksLeft(), held);
    note.mouseExit (mouseEvent (note, { 5.0f, 5.0f }, { 5.0f, 5.0f }, {}));
    panel.tick();
    EXPECT_EQ (note.getTicksLeft(), held - 1);

    click (note, { 5.0f, 5.0f });
    EXPECT_FALSE (note.isVisible());
}
