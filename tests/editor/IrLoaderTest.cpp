// The impulse loader of a microphone slot: what it shows, what a chosen file
// does to the slot and its source, refusals, removal and the keyboard.
#include "EditorTestSupport.h"

#include "editor/IrLoader.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Each test runs on a fresh fixture, so it has its own processor, its own folder on disk and its
// own list of messages. Loaders come from makeLoader and impulse files from writeWav. A test hands
// a file to loadChosenFile as if a chooser had returned it, then compares three things: what the
// loader shows, what the processor holds for the slot, and what was reported through onMessage.
class IrLoaderTest : public ::testing::Test
{
protected:
    RigmontProcessor processor;
    juce::TemporaryFile holder;
    // Must be declared after holder, since members are initialised in the order they are declared.
    // The holder only supplies a unique path; the constructor turns that path into a directory.
    juce::File folder = holder.getFile();
    juce::StringArray messages;

    IrLoaderTest() { folder.createDirectory(); }
    // The directory holds the written files, so it has to be deleted with its contents. This body
    // runs before the members are destroyed, while folder is still valid.
    ~IrLoaderTest() override { folder.deleteRecursively(); }

    // Builds a loader for slot 0 (mic A) or 1 (mic B) at the size it has in the main panel. The
    // caller owns it.
    std::unique_ptr<IrLoader> makeLoader (int slot)
    {
        auto loader = std::make_unique<IrLoader> (processor, slot);
        loader->setSize (234, 44);
        // The callback keeps a pointer to the fixture, so a loader must not outlive it. The tests
        // hold their loaders in local variables, which go first.
        loader->onMessage = [this] (const juce::String& m) { messages.add (m); };
        return loader;
    }

    // Writes a mono 24-bit WAV whose first sample is 0.9 and whose other samples are silent. With
    // frames at 0 the file has a header and no samples, which one of the refusals needs.
    juce::File writeWav (const juce::String& name, double rate, int frames)
    {
        const auto file = folder.getChildFile (name);
        // The writer takes over the stream given up by release(). It is destroyed as the function
        // returns, and that completes the file before a test reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (file.createOutputStream().release(), rate, 1, 24, {}, 0));
        EXPECT_NE (writer, nullptr);
        // The buffer has at least one sample even for zero frames, because setSample below writes
        // to sample 0.
        juce::AudioBuffer<float> impulse (1, juce::jmax (1, frames));
        impulse.clear();
        impulse.setSample (0, 0, 0.9f);
        if (writer != nullptr && frames > 0)
            writer->writeFromAudioSampleBuffer (impulse, 0, frames);
        return file;
    }

    // The text of the slot's source choice, "IR File" or "Built-in" in these tests, so that they
    // don't depend on the choice's index.
    juce::String source (int slot)
    {
        return parameterOf (processor, slot == 0 ? "micASource" : "micBSource").getCurrentValueAsText();
    }
};
} // namespace

TEST_F (IrLoaderTest, AnEmptySlotShowsTheDimHintAndNoRemoveButton)
{
    for (int slot : { 0, 1 })
    {
        auto loader = makeLoader (slot);
        EXPECT_EQ (loader->getNameText(), "no IR file loaded");
        EXPECT_EQ (loader->getNameColour(), Palette::dimText);
        EXPECT_TRUE (loader->getLoadButton().isVisible());
        EXPECT_FALSE (loader->getRemoveButton().isVisible());

        // Keyboard users reach both buttons, and screen readers hear what they do.
        const juce::String mic = slot == 0 ? "mic A" : "mic B";
        EXPECT_TRUE (loader->getLoadButton().getWantsKeyboardFocus());
        EXPECT_TRUE (loader->getRemoveButton().getWantsKeyboardFocus());
        EXPECT_EQ (loader->getLoadButton().getTitle(), "Load impulse response for " + mic);
        EXPECT_EQ (loader->getRemoveButton().getTitle(), "Remove impulse response from " + mic);
        EXPECT_EQ (loader->getDescription(), "no IR file loaded");
        EXPECT_TRUE (
            loader->getLoadButton().getTooltip().startsWith ("Load an impulse response file (WAV, AIFF or FLAC)"));
        EXPECT_EQ (loader->getRemoveButton().getTooltip(),
                   "Remove the impulse response file and go back to the built-in cabinet");
    }
}

TEST_F (IrLoaderTest, ButtonsShareTheTopRowAtAnySize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        int w, h;
        R load, remove;
    };
    // The remove button takes the right-hand 24 pixels, or the whole width if there is less. The
    // load button gets what is left after a 4-pixel gap: 234 - 24 - 4 = 206, and nothing at a
    // width of 26. Both are as high as the loader, up to 22.
    const Case cases[] {
        { 234, 44, R (0, 0, 206, 22), R (210, 0, 24, 22) }, // the main panel's size
        { 26, 10, R (0, 0, 0, 10), R (2, 0, 24, 10) },
        { 12, 30, R (0, 0, 0, 22), R (0, 0, 12, 22) },
        { 0, 0, R(), R() },
    };
    auto loader = makeLoader (0);
    for (const auto& c : cases)
    {
        loader->setSize (c.w, c.h);
        EXPECT_EQ (loader->getLoadButton().getBounds(), c.load) << c.w << "x" << c.h;
        EXPECT_EQ (loader->getRemoveButton().getBounds(), c.remove) << c.w << "x" << c.h;

        // Painting copes with every size, the empty one included.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.w), juce::jmax (1, c.h), true);
        juce::Graphics g (image);
        loader->paintEntireComponent (g, false);
    }
}

TEST_F (IrLoaderTest, AChosenFileIsLoadedNamedAndOpensTheNextChooserInItsFolder)
{
    for (int slot : { 0, 1 })
    {
        auto loader = makeLoader (slot);

        const auto file = writeWav ("Greenback 57.wav", 44100.0, 2000);
        loader->loadChosenFile (file);

        // Joining the list checks the number of messages as well as the text, since a second
        // message would show up after a "|".
        EXPECT_EQ (messages.joinIntoString ("|"), "Loaded impulse response \"Greenback 57.wav\"");
        EXPECT_EQ (loader->getShownName(), "Greenback 57");
        EXPECT_EQ (loader->getNameText(), "Greenback 57");
        EXPECT_EQ (loader->getNameColour(), Palette::cream);
        EXPECT_EQ (loader->getDescription(), "Greenback 57");
        EXPECT_TRUE (loader->getRemoveButton().isVisible());
        EXPECT_EQ (source (slot), "IR File");
        // Loading into mic B must also switch that microphone on. Mic A has no such check.
        if (slot == 1)
        {
            EXPECT_EQ (parameterValue (processor, "micBOn"), 1.0);
        }
        EXPECT_EQ (loader->getChooserStartFolder(), folder);
        messages.clear();
    }
}

TEST_F (IrLoaderTest, RemovingGoesBackToTheBuiltInCabinetWithoutAMessage)
{
    auto loader = makeLoader (0);
    loader->loadChosenFile (writeWav ("room.wav", 48000.0, 1000));
    // Drops the "Loaded" message, so that the empty list at the end speaks for the removal alone.
    messages.clear();

    // Space on the focused "X", as a keyboard user removes it.
    ASSERT_TRUE (loader->getRemoveButton().keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // The click may arrive through the message loop, so the test pumps until the name is gone
    // before it looks at anything else.
    ASSERT_TRUE (pumpUntil ([&] { return loader->getShownName().isEmpty(); }));
    EXPECT_TRUE (processor.getImpulsePath (0).isEmpty());
    EXPECT_EQ (source (0), "Built-in");
    EXPECT_FALSE (loader->getRemoveButton().isVisible());
    EXPECT_EQ (loader->getNameColour(), Palette::dimText);
    EXPECT_TRUE (messages.isEmpty());

    // A slot filled elsewhere (a restored session) shows on the next refresh.
    processor.loadImpulseFile (0, folder.getChildFile ("room.wav"));
    // The processor was filled directly, without the loader. It goes on showing its old state
    // until refresh() reads the slot again.
    EXPECT_TRUE (loader->getShownName().isEmpty());
    loader->refresh();
    EXPECT_EQ (loader->getShownName(), "room");
    EXPECT_TRUE (loader->getRemoveButton().isVisible());
}

TEST_F (IrLoaderTest, RefusedFilesShowTheRefusalAndKeepTheSlot)
{
    auto loader = makeLoader (0);
    const auto good = writeWav ("good.wav", 48000.0, 1000);
    // The slot has to hold a file first, or the checks below could not tell a kept slot from one
    // that was emptied.
    loader->loadChosenFile (good);

    folder.getChildFile ("notes.wav").replaceWithText ("these are not samples\n");
    writeWav ("zero.wav", 48000.0, 0);
    // These two have the same 1000 frames as good.wav, so the sample rate is what gets them
    // refused. The message is the same as for a file that can't be read at all.
    writeWav ("slow.wav", 10.0, 1000);
    writeWav ("fast.wav", 2000000.0, 1000);
    const std::pair<const char*, const char*> cases[] {
        { "gone.wav", "Could not read gone.wav" }, // never written
        { "notes.wav", "Could not read notes.wav" }, { "zero.wav", "zero.wav is empty" },
        { "slow.wav", "Could not read slow.wav" },   { "fast.wav", "Could not read fast.wav" },
    };
    for (auto [fileName, message] : cases)
    {
        // Each case starts from an empty list. On the first pass this also drops the message from
        // loading good.wav.
        messages.clear();
        loader->loadChosenFile (folder.getChildFile (fileName));
        EXPECT_EQ (messages.joinIntoString ("|"), message);
        EXPECT_EQ (processor.getImpulsePath (0), good.getFullPathName()) << fileName;
        EXPECT_EQ (loader->getShownName(), "good") << fileName;
        EXPECT_EQ (source (0), "IR File") << fileName;
    }

    // A cancelled chooser delivers an empty result: nothing happens.
    messages.clear();
    loader->loadChosenFile (juce::File());
    EXPECT_TRUE (messages.isEmpty());
    EXPECT_EQ (processor.getImpulsePath (0), good.getFullPathName());
}

TEST_F (IrLoaderTest, AFileMissingAtRestoreShowsDimmedAsMissingAndIsLocatedInItsPlace)
{
    const auto gone = folder.getChildFile ("Greenback 57.wav"); // never written
    const auto found = writeWav ("found elsewhere.wav", 48000.0, 1000);
    for (int slot : { 0, 1 })
    {
        SCOPED_TRACE (slot);
        // The state is restored before the loader is made, so the loader has to pick up the
        // missing file from the processor when it is built.
        restoreStateNaming (processor, slot == 0 ? "irA" : "irB", gone.getFullPathName());
        auto loader = makeLoader (slot);
        EXPECT_EQ (loader->getNameText(), "Greenback 57 (missing)");
        EXPECT_EQ (loader->getDescription(), "Greenback 57 (missing)");
        EXPECT_EQ (loader->getNameColour(), Palette::dimText);
        EXPECT_EQ (loader->getLoadButton().getButtonText(), "LOCATE IR");
        EXPECT_TRUE (loader->getLoadButton().getTooltip().contains (gone.getFullPathName()));
        EXPECT_TRUE (loader->getRemoveButton().isVisible());
        // The chooser opens where the file was, its name filled in.
        EXPECT_EQ (loader->getChooserStart(), gone);
        EXPECT_EQ (loader->getChooserTitle(), "Locate Greenback 57.wav");

        // The file chosen in its place is loaded, and the loader is itself again.
        loader->loadChosenFile (found);
        EXPECT_EQ (processor.getImpulsePath (slot), found.getFullPathName());
        EXPECT_EQ (loader->getNameText(), "found elsewhere");
        EXPECT_EQ (loader->getNameColour(), Palette::cream);
        EXPECT_EQ (loader->getLoadButton().getButtonText(), "LOAD IR");
        EXPECT_EQ (loader->getChooserTitle(), "Load impulse response");
    }

    // One from another system is shown all the same; the chooser starts
    // where a new file's would, here where the last one was chosen. "X"
    // forgets it.
    restoreStateNaming (processor, "irA", "D:\\IR\\V30.wav");
    // This is a new loader object, yet it starts in the folder chosen through the loaders of the
    // loop above. The last folder therefore has to be remembered outside the loader.
    auto loader = makeLoader (0);
    EXPECT_EQ (loader->getNameText(), "V30 (missing)");
    EXPECT_EQ (loader->getChooserStart(), folder);
    // triggerClick() delivers the click later through the message loop, hence the pumping on the
    // next line.
    loader->getRemoveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return loader->getNameText() == "no IR file loaded"; }));
    EXPECT_FALSE (processor.getUnavailableImpulse (0).isSet());
    EXPECT_FALSE (loader->getRemoveButton().isVisible());
}

TEST_F (IrLoaderTest, TheHeaderSaysWhichFilesAreMissing)
{
    RigmontEditor editor (processor);
    auto& panel = editor.getMainPanel();
    restoreStateNaming (processor, "irB", folder.getChildFile ("V30 57.wav").getFullPathName());
    // The editor already exists when the state is restored, so the panel has to notice the missing
    // file on a tick. Calling it by hand saves waiting for a timer.
    panel.tick();
    EXPECT_TRUE (panel.getStatusLines().joinIntoString (" ").contains ("Not found: V30 57.wav (mic B)"))
        << panel.getStatusLines().joinIntoString (" ");
}

TEST_F (IrLoaderTest, TabReachesTheLoadersButtonsInThePanel)
{
    RigmontEditor editor (processor);
    auto& panel = editor.getMainPanel();
    // A focus traverser skips components that aren't showing, so the page with the loaders has to
    // be selected first.
    panel.selectPage (2);
    // Fills slot 0 only, so that its remove button is visible while the one of slot 1 stays
    // hidden.
    panel.getIrLoader (0).loadChosenFile (writeWav ("room.wav", 48000.0, 1000));

    std::vector<juce::Component*> visited;
    auto traverser = panel.createKeyboardFocusTraverser();
    // Follows the Tab order from the panel's first component. The limit of 500 ends the loop, and
    // so the test, even if the order should run in a circle.
    for (auto* c = traverser->getDefaultComponent (&panel); c != nullptr && visited.size() < 500;
         c = traverser->getNextComponent (c))
        visited.push_back (c);
    const auto reached = [&] (juce::Component& c) {
        return std::find (visited.begin(), visited.end(), &c) != visited.end();
    };

    EXPECT_TRUE (reached (panel.getIrLoader (0).getLoadButton()));
    EXPECT_TRUE (reached (panel.getIrLoader (0).getRemoveButton()));
    EXPECT_TRUE (reached (panel.getIrLoader (1).getLoadButton()));
    EXPECT_FALSE (reached (panel.getIrLoader (1).getRemoveButton())); // hidden: nothing to remove
}
