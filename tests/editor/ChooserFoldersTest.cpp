// Where the file choosers open: the folder of the file in use, else that of
// the last file of its kind chosen in this process, else the user's home.
#include "EditorTestSupport.h"

#include "editor/CaptureLoader.h"
#include "editor/ChooserFolders.h"
#include "editor/IrLoader.h"
#include "support/StateTestSupport.h"
#include "support/UserEnvironment.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class ChooserFoldersTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    // The user's home as the system names it: the temporary home on Linux,
    // the profile folder on Windows (where only the application data moves).
    juce::File userHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    juce::File inUse = home.folder.getChildFile ("IRs");
    juce::File chosen = home.folder.getChildFile ("Downloads");
    juce::File gone = home.folder.getChildFile ("Unmounted");

    ChooserFoldersTest()
    {
        inUse.createDirectory();
        chosen.createDirectory();
    }
};
} // namespace

TEST_F (ChooserFoldersTest, TheFileInUseThenTheLastChosenThenHome)
{
    struct Case
    {
        const char* what;
        juce::String pathInUse;
        juce::File lastChosen; // of impulses; none when empty
        juce::File expected;
    };
    const Case cases[] {
        { "nothing at all", "", {}, userHome },
        { "the file in use", inUse.getChildFile ("57.wav").getFullPathName(), chosen.getChildFile ("x.wav"), inUse },
        { "in use on a drive that is gone", gone.getChildFile ("57.wav").getFullPathName(),
          chosen.getChildFile ("x.wav"), chosen },
        { "nothing in use", "", chosen.getChildFile ("x.wav"), chosen },
        { "a path that is not absolute", "57.wav", {}, userHome },
        { "the last chosen folder gone too", "", gone.getChildFile ("x.wav"), userHome },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ChooserFolders folders;
        folders.remember (ChooserFolders::impulses, c.lastChosen);
        EXPECT_EQ (folders.startFolder (ChooserFolders::impulses, c.pathInUse), c.expected);
        EXPECT_NE (folders.startFolder (ChooserFolders::impulses, c.pathInUse),
                   juce::File::getCurrentWorkingDirectory());
    }

    // Each kind of file remembers its own folder.
    ChooserFolders folders;
    folders.remember (ChooserFolders::impulses, chosen.getChildFile ("x.wav"));
    EXPECT_EQ (folders.startFolder (ChooserFolders::captures, ""), userHome);
}

// The loaders ask the process's shared memory: a file chosen in one loader
// opens the next chooser of its kind there, once nothing is in use.
TEST_F (ChooserFoldersTest, TheLoadersOpenWhereTheirLastFileWasChosen)
{
    RigmontProcessor processor;
    IrLoader micA (processor, 0), micB (processor, 1);
    CaptureLoader capture (processor);

    const auto impulse = writeTestImpulse (inUse.getChildFile ("57.wav"));
    micA.loadChosenFile (impulse);
    EXPECT_EQ (micA.getChooserStartFolder(), inUse);
    EXPECT_EQ (micB.getChooserStartFolder(), inUse);

    micA.getRemoveButton().triggerClick();
    pumpMessages();
    ASSERT_TRUE (processor.getImpulsePath (0).isEmpty());
    EXPECT_EQ (micA.getChooserStartFolder(), inUse);

    // A capture that did not load is still where the player was looking.
    const auto notACapture = chosen.getChildFile ("broken.nam");
    notACapture.replaceWithText ("{");
    capture.loadChosenFile (notACapture);
    ASSERT_TRUE (processor.getCapturePath().isEmpty());
    EXPECT_EQ (capture.getChooserStartFolder(), chosen);
    EXPECT_EQ (micA.getChooserStartFolder(), inUse);
}
