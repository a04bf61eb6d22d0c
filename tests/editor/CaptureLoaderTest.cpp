// The AMP page's capture row: loading, stepping through a folder's captures,
// removal, what the row, the chain strip's AMP tile and the tuner panel show,
// and the head's controls going inert while a capture plays.
#include "EditorTestSupport.h"

#include "editor/CaptureLoader.h"
#include "support/CaptureTestFiles.h"
#include "support/ParameterHelpers.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Each test gets its own empty folder on disk, fills it with small capture files and drives the
// capture row over it, either on a bare loader with a processor or inside an open editor. Good and
// deliberately broken files are written by the two helpers below, and the row's messages are
// gathered in one list so that a test can check the latest wording. Changes made through the
// loader show at once, while those made through the processor need a refresh() or a panel tick()
// before the checks.
class CaptureLoaderTest : public ::testing::Test
{
protected:
    // Picks an unused path. It must stay declared ahead of folder, whose initialiser reads it.
    juce::TemporaryFile holder;
    juce::File folder = holder.getFile();
    // Filled by the onMessage callback that tests install; newest last.
    juce::StringArray messages;

    CaptureLoaderTest() { folder.createDirectory(); }
    // Empties the folder before the holder's own destructor tries to delete the same path, which
    // fails on a folder that still has files in it.
    ~CaptureLoaderTest() override { folder.deleteRecursively(); }

    juce::File writeCapture (const juce::String& name, const std::string& metadata = {})
    {
        // The qualifier is needed because this member hides the free function of the same name.
        // The rate of 48000 is where the "48 kHz" in the row's detail text comes from.
        return test::writeCapture (folder.getChildFile (name), 48000.0, metadata);
    }

    // Writes JSON that ends before its closing brace, so it cannot be parsed. An existing file of
    // that name is overwritten, which lets a test spoil a capture that loaded earlier.
    juce::File writeBroken (const juce::String& name)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("{\"version\": \"0.5.4\"");
        return file;
    }
};

TEST_F (CaptureLoaderTest, NeighboursAreSortedByNameAndWrap)
{
    // Written out of order on purpose. The c10 and c9 pair tells a natural sort from a plain
    // character sort, which would put c10 first.
    for (auto name : { "b.nam", "A.nam", "c10.nam", "c9.nam" })
        writeCapture (name);
    // Shares the folder but has another extension, so it must not turn up in the list.
    folder.getChildFile ("notes.txt").replaceWithText ("not a capture");
    const auto files = CaptureLoader::capturesBeside (folder.getChildFile ("b.nam"));
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString (","), "A.nam,b.nam,c9.nam,c10.nam");

    EXPECT_EQ (CaptureLoader::neighbour (files, folder.getChildFile ("b.nam"), 1).getFileName(), "c9.nam");
    // The list is a ring: one past c10, the last, is A, and one before A is c10.
    EXPECT_EQ (CaptureLoader::neighbour (files, folder.getChildFile ("c10.nam"), 1).getFileName(), "A.nam");
    EXPECT_EQ (CaptureLoader::neighbour (files, folder.getChildFile ("A.nam"), -1).getFileName(), "c10.nam");
    // A capture deleted since it was loaded steps from where it would sort.
    EXPECT_EQ (CaptureLoader::neighbour (files, folder.getChildFile ("bb.nam"), 1).getFileName(), "c9.nam");
    // "bb" would stand between b and c9, so forward gives c9 and back gives b, with neither
    // skipped.
    EXPECT_EQ (CaptureLoader::neighbour (files, folder.getChildFile ("bb.nam"), -1).getFileName(), "b.nam");
    // An empty list has no neighbour; the result is an empty File rather than an index out of
    // range.
    EXPECT_EQ (CaptureLoader::neighbour ({}, folder.getChildFile ("b.nam"), 1), juce::File());
}

TEST_F (CaptureLoaderTest, LoadStepAndRemoveFromTheRow)
{
    RigmontProcessor processor;
    CaptureLoader loader (processor);
    loader.setSize (340, 26);
    loader.onMessage = [this] (const juce::String& m) { messages.add (m); };
    EXPECT_EQ (loader.getNameText(), "no capture loaded");
    EXPECT_FALSE (loader.getRemoveButton().isVisible());
    EXPECT_FALSE (loader.getNextButton().isEnabled());

    const auto first = writeCapture ("First.nam");
    writeCapture ("Second.nam");
    loader.loadChosenFile (first);
    EXPECT_EQ (messages[0], "Loaded capture \"First.nam\"");
    EXPECT_EQ (loader.getNameText(), "First");
    EXPECT_EQ (loader.getDetailText(), "WaveNet nano, 48 kHz");
    EXPECT_TRUE (loader.getRemoveButton().isVisible());

    // triggerClick() only posts a message, so the click takes effect in the dispatch loop on the
    // next line. Without that loop the checks would still see the old capture.
    loader.getNextButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (loader.getNameText(), "Second");
    // With two files in the folder, one step on from Second wraps to First.
    loader.step (1);
    EXPECT_EQ (loader.getNameText(), "First");

    // Written only now, so that it takes no part in the steps above. Its failed load must report
    // the file and leave First in place.
    folder.getChildFile ("Broken.nam").replaceWithText ("{");
    loader.loadChosenFile (folder.getChildFile ("Broken.nam"));
    EXPECT_TRUE (messages.strings.getLast().startsWith ("Could not load Broken.nam")) << messages.strings.getLast();
    EXPECT_EQ (loader.getNameText(), "First");

    loader.loadChosenFile ({}); // cancelled: nothing happens
    EXPECT_EQ (processor.getCapturePath(), first.getFullPathName());

    loader.getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (loader.getNameText(), "no capture loaded");
    EXPECT_EQ (processor.getCapturePath(), "");
}

TEST_F (CaptureLoaderTest, StepsGoOnPastFilesThatWillNotLoad)
{
    RigmontProcessor processor;
    CaptureLoader loader (processor);
    loader.onMessage = [this] (const juce::String& m) { messages.add (m); };
    writeCapture ("A.nam");
    writeBroken ("B.nam");
    writeCapture ("C.nam");
    writeBroken ("D.nam");
    writeBroken ("E.nam");
    loader.loadChosenFile (folder.getChildFile ("A.nam"));

    struct Step
    {
        int direction;
        const char* loaded;
        // The first file tried in the direction of the step, which is the one the message names.
        const char* firstSkipped;
        int skipped;
    };
    // The folder holds A, B, C, D and E, of which only A and C load. From A forward, B fails and C
    // loads. From C forward, D and E fail and the step wraps to A. From A back, E and D fail
    // before C, so E is named. From C back, B fails and A loads.
    const Step steps[] = { { 1, "C", "B", 1 }, { 1, "A", "D", 2 }, { -1, "C", "E", 2 }, { -1, "A", "B", 1 } };
    for (const auto& s : steps)
    {
        loader.step (s.direction);
        EXPECT_EQ (loader.getNameText(), s.loaded);
        const auto& said = messages.strings.getLast();
        EXPECT_TRUE (said.startsWith ("Could not load " + juce::String (s.firstSkipped) + ".nam")) << said;
        // The "and 1 more" part may appear only when two files were passed over, so its absence is
        // checked as well.
        EXPECT_EQ (said.contains ("(and 1 more that will not load)"), s.skipped == 2) << said;
        EXPECT_TRUE (said.endsWith ("; stepped on to \"" + juce::String (s.loaded) + ".nam\"")) << said;
    }

    // When no other file loads, the one playing stays and the row says so.
    writeBroken ("C.nam");
    // A is playing and the other four are now broken. B is the first one tried going forward, so
    // its error is the one quoted.
    loader.step (1);
    EXPECT_EQ (loader.getNameText(), "A");
    EXPECT_TRUE (messages.strings.getLast().startsWith ("No other capture in the folder \"" + folder.getFileName()
                                                        + "\" will load (Could not load B.nam"))
        << messages.strings.getLast();
}

TEST_F (CaptureLoaderTest, WithNothingLoadedTheStepsGoThroughTheLastCapturesFolder)
{
    RigmontProcessor processor;
    CaptureLoader loader (processor);
    loader.onMessage = [this] (const juce::String& m) { messages.add (m); };
    EXPECT_FALSE (loader.getPreviousButton().isEnabled()) << "no capture yet: nowhere to step";
    EXPECT_FALSE (loader.getNextButton().isEnabled());
    // Before a first load there is no folder to step through, so the call does nothing and says
    // nothing.
    loader.step (1);
    EXPECT_TRUE (messages.isEmpty());

    const auto first = writeCapture ("First.nam");
    writeCapture ("Second.nam");
    loader.loadChosenFile (first);
    // Removing the capture keeps its place in the folder, so both step buttons stay enabled with
    // nothing loaded.
    loader.getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (loader.getNameText(), "no capture loaded");
    EXPECT_TRUE (loader.getPreviousButton().isEnabled());
    EXPECT_TRUE (loader.getNextButton().isEnabled());

    // The step counts from the removed First, giving Second. After Second is removed too, the next
    // step wraps to First.
    loader.step (1);
    EXPECT_EQ (loader.getNameText(), "Second");
    loader.getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    loader.step (1);
    EXPECT_EQ (loader.getNameText(), "First");

    // A folder where nothing loads, the last capture included, says so.
    processor.clearCapture();
    for (auto name : { "First.nam", "Second.nam" })
        writeBroken (name);
    // First was the last one loaded, so a step back wraps to Second, and that is the failure the
    // message quotes.
    loader.step (-1);
    EXPECT_EQ (loader.getNameText(), "no capture loaded");
    EXPECT_TRUE (messages.strings.getLast().startsWith ("No capture in the folder \"" + folder.getFileName()
                                                        + "\" will load (Could not load Second.nam"))
        << messages.strings.getLast();
    // An empty folder gets a message of its own, different from one whose files all fail.
    for (auto name : { "First.nam", "Second.nam" })
        folder.getChildFile (name).deleteFile();
    loader.step (1);
    EXPECT_EQ (messages.strings.getLast(), "No captures in the folder \"" + folder.getFileName() + "\"");
}

TEST_F (CaptureLoaderTest, ACaptureMissingAtRestoreShowsDimmedAsMissingAndIsLocatedInItsPlace)
{
    RigmontProcessor processor;
    const auto gone = folder.getChildFile ("Plexi Crunch.nam"); // never written
    // Done before the loader exists, so its constructor has to pick up the missing capture without
    // a refresh.
    restoreStateNaming (processor, "capture", gone.getFullPathName());
    CaptureLoader loader (processor);
    loader.setSize (340, 26);
    EXPECT_EQ (loader.getNameText(), "Plexi Crunch (missing)");
    EXPECT_EQ (loader.getDetailText(), "not found where it was");
    EXPECT_EQ (loader.getLoadButton().getButtonText(), "LOCATE");
    EXPECT_TRUE (loader.getRemoveButton().isVisible());
    // The chooser opens at the lost file's old path, and its title names what is being looked for.
    EXPECT_EQ (loader.getChooserStart(), gone);
    EXPECT_EQ (loader.getChooserTitle(), "Locate Plexi Crunch.nam");

    // A file of another name is accepted as the replacement, and loading it clears the record of
    // the missing one.
    loader.loadChosenFile (writeCapture ("Plexi Crunch v2.nam"));
    EXPECT_EQ (loader.getNameText(), "Plexi Crunch v2");
    EXPECT_EQ (loader.getLoadButton().getButtonText(), "LOAD CAPTURE");
    EXPECT_FALSE (processor.getUnavailableCapture().isSet());

    // One there but unreadable says why; "X" forgets it.
    const auto broken = folder.getChildFile ("Broken.nam");
    broken.replaceWithText ("{");
    restoreStateNaming (processor, "capture", broken.getFullPathName());
    // The state went in through the processor, behind the row's back, so the row must be told to
    // read it again.
    loader.refresh();
    EXPECT_EQ (loader.getNameText(), "Broken (unreadable)");
    EXPECT_TRUE (loader.getDetailText().contains ("Broken.nam")) << loader.getDetailText();
    loader.getRemoveButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (loader.getNameText(), "no capture loaded");
    EXPECT_EQ (processor.getUnavailableCapture().path, "");
}

TEST_F (CaptureLoaderTest, APlayingCaptureShowsOnTheTileAndTunerAndGreysTheHead)
{
    OpenEditor open;
    auto& panel = open.panel;
    panel.tick();
    EXPECT_TRUE (panel.findControl ("ampGain")->isEnabled());

    // The file name and the name in the metadata differ on purpose: the row and the tile show
    // "Vintage", the tuner panel "Vintage Plexi".
    const auto file = writeCapture ("Vintage.nam", R"({"name": "Vintage Plexi", "gear_make": "Marshall",
        "gear_model": "Super Lead", "gear_type": "amp", "tone_type": "crunch", "modeled_by": "Sam"})");
    // loadCapture() returns an error text, empty on success.
    ASSERT_EQ (open.processor.loadCapture (file), "");
    panel.tick();
    for (auto* id : { "ampModel", "ampGain", "ampBass", "ampMaster", "ampBright", "ampSag" })
    {
        EXPECT_FALSE (panel.findControl (id)->isEnabled()) << id;
        EXPECT_NEAR (panel.findControl (id)->getAlpha(), 0.35f, 0.01f) << id;
    }
    EXPECT_TRUE (panel.findControl ("ampLevel")->isEnabled());
    EXPECT_TRUE (panel.findControl ("ampSource")->isEnabled());
    EXPECT_EQ (panel.getCaptureLoader().getNameText(), "Vintage");
    // Input is tile 0 and the four pedals are 1 to 4, which makes the amp 5.
    EXPECT_EQ (panel.getChainStrip().tileInfo (5), "CAPTURE  Vintage"); // the AMP tile

    const auto text = panel.getTunerPanel().getAmpText();
    EXPECT_EQ (text.kind, "CAPTURE - AMP");
    EXPECT_EQ (text.name, "Vintage Plexi");
    EXPECT_EQ (text.reference, "Modelled on the Marshall Super Lead");
    EXPECT_TRUE (text.description.contains ("Tone: crunch")) << text.description;

    // Switching the source back to the amp model revives the head's controls, apart from those the
    // chosen model does not use.
    setValue (open.processor, "ampSource", 0.0f);
    panel.tick();
    EXPECT_TRUE (panel.findControl ("ampGain")->isEnabled());
    EXPECT_NEAR (panel.findControl ("ampGain")->getAlpha(), 1.0f, 0.01f);
    EXPECT_FALSE (panel.findControl ("ampUltraLo")->isEnabled()); // the bass amp's switch stays inert
    EXPECT_EQ (panel.getTunerPanel().getAmpText().kind, "GUITAR AMP");
}

TEST_F (CaptureLoaderTest, CaptureSizeTurnsOnlyForACaptureInSeveralSizesAndTheRowNamesWhatPlays)
{
    OpenEditor open;
    auto& panel = open.panel;
    auto* size = panel.findControl ("ampCaptureSize");
    ASSERT_NE (size, nullptr);
    // Ticks the panel before checking, so each call sees the parameters and captures set just
    // before it. An inert control is both disabled and drawn at 0.35 alpha.
    const auto expectTurns = [&] (bool turns, const char* when) {
        panel.tick();
        EXPECT_EQ (size->isEnabled(), turns) << when;
        EXPECT_NEAR (size->getAlpha(), turns ? 1.0f : 0.35f, 0.01f) << when;
    };
    expectTurns (false, "nothing loaded");
    ASSERT_EQ (open.processor.loadCapture (writeCapture ("Plain.nam")), "");
    expectTurns (false, "a capture of one size");

    auto small = trainerWaveNet (TrainerSize::nano), full = trainerWaveNet (TrainerSize::feather);
    fillRandomWeights (small, 2);
    fillRandomWeights (full, 3);
    ASSERT_EQ (open.processor.loadCapture (writeTwoSizeCapture (folder.getChildFile ("Sized.nam"), small, full)), "");
    expectTurns (true, "a capture in two sizes");
    const auto& row = panel.getCaptureLoader();
    // At the default setting the second submodel plays; a value of 49 selects the first.
    EXPECT_EQ (row.getDetailText(), "WaveNet feather, 48 kHz, submodel 2 of 2");
    setValue (open.processor, "ampCaptureSize", 49.0f);
    panel.tick();
    EXPECT_EQ (row.getDetailText(), "WaveNet feather, 48 kHz, submodel 1 of 2");
    EXPECT_EQ (row.getDescription(), "Sized, WaveNet feather, 48 kHz, submodel 1 of 2");
    // The processor describes the whole file with its 2 sizes, whichever submodel plays, while the
    // row names the one playing.
    EXPECT_EQ (open.processor.getCaptureInfo().description, "WaveNet feather, 2 sizes, 48 kHz");

    setValue (open.processor, "ampSource", 0.0f);
    expectTurns (false, "the amp model playing");
    setValue (open.processor, "ampSource", 1.0f);
    setValue (open.processor, "ampOn", 0.0f);
    // Ticked by hand, since the lambda accepts only an alpha of 1 or 0.35 and a section switched
    // off gives 0.5 with the control still enabled.
    panel.tick();
    EXPECT_TRUE (size->isEnabled());
    EXPECT_NEAR (size->getAlpha(), 0.5f, 0.01f) << "dimmed with its section off, as every control";
}

} // namespace
