// Impulse-file paths in states and presets as they travel between systems
// and folders: native paths with non-ASCII names round-trip, paths written
// on another system fall back to the built-in cabinet, and very long paths
// either work or are refused with the usual message.
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
bool windowsPaths() { return juce::File::getSeparatorChar() == '\\'; }

class PortableState : public ::testing::Test
{
protected:
    TemporaryHome home;

    // Slot A and B loaded from the given files, saved as a host would and
    // restored into a fresh instance, then saved as a user preset and loaded
    // into another.
    void expectRoundTrips (const juce::File& impulseA, const juce::File& impulseB)
    {
        RigmontProcessor original;
        ASSERT_EQ (original.loadImpulseFile (0, impulseA), "");
        ASSERT_EQ (original.loadImpulseFile (1, impulseB), "");

        RigmontProcessor restored;
        restore (restored, saveState (original));
        EXPECT_EQ (restored.getImpulsePath (0), impulseA.getFullPathName());
        EXPECT_EQ (restored.getImpulsePath (1), impulseB.getFullPathName());
        EXPECT_EQ (restored.getImpulseName (0), impulseA.getFileNameWithoutExtension());
        EXPECT_GT (restored.getCabinetImpulses().getSlot (0).loadId, 0);
        EXPECT_GT (restored.getCabinetImpulses().getSlot (1).loadId, 0);

        ASSERT_TRUE (original.saveUserPreset (juce::String::fromUTF8 ("Kabinett \xc3\xa9t\xc3\xa9")));
        RigmontProcessor loaded;
        ASSERT_TRUE (loaded.loadUserPreset (RigmontProcessor::presetsFolder().getChildFile (
            juce::String::fromUTF8 ("Kabinett \xc3\xa9t\xc3\xa9.vrig"))));
        EXPECT_EQ (loaded.getImpulsePath (0), impulseA.getFullPathName());
        EXPECT_EQ (loaded.getImpulsePath (1), impulseB.getFullPathName());
    }
};
} // namespace

TEST_F (PortableState, NativePathsWithNonAsciiNamesRoundTrip)
{
    // Umlaut, Greek, CJK and a character outside the basic plane.
    const auto folder = home.folder.getChildFile (juce::String::fromUTF8 ("IRs B\xc3\xb6xen \xce\xa9 \xe6\x9f\x9c"));
    ASSERT_TRUE (folder.createDirectory());
    const auto impulseA = writeTestImpulse (folder.getChildFile (juce::String::fromUTF8 ("4x12 V30 \xc3\xa9.wav")));
    const auto impulseB = writeTestImpulse (folder.getChildFile (juce::String::fromUTF8 ("Room \xf0\x9f\x8e\xb8.wav")));

    if (windowsPaths())
    {
        // What a Windows user's files look like: a drive letter and backslashes.
        const auto path = impulseA.getFullPathName();
        EXPECT_TRUE (juce::CharacterFunctions::isLetter (path[0]) && path.substring (1, 3) == ":\\") << path;
        EXPECT_FALSE (path.containsChar ('/')) << path;
    }
    expectRoundTrips (impulseA, impulseB);
}

TEST_F (PortableState, PathsFromAnotherSystemFallBackToTheBuiltInCabinetAndKeepTheRest)
{
    // A state saved on the other system names files that are not here, in a
    // form this system may not even read as a full path.
    const std::vector<juce::String> foreignPaths {
        "/home/player/IRs/V30 57.wav",
        "C:\\Users\\Player\\Documents\\IRs\\V30 57.wav",
        "D:/IRs/Greenback.wav",
        juce::String::fromUTF8 ("C:\\Users\\J\xc3\xb6rg\\IRs\\Kabinett.wav"),
    };
    for (const auto& path : foreignPaths)
    {
        SCOPED_TRACE (path);
        RigmontProcessor saver;
        setValue (saver, "ampGain", 7.5f);
        setValue (saver, "micASource", 1.0f);
        setValue (saver, "micBOn", 1.0f);
        setValue (saver, "micBSource", 1.0f);
        saver.setChainOrder ({ 2, 0, 1, 3 });
        auto saved = xmlOf (saveState (saver));
        saved->setAttribute ("irA", path);
        saved->setAttribute ("irB", path);

        RigmontProcessor p;
        ASSERT_EQ (p.loadImpulseFile (0, writeTestImpulse (home.folder.getChildFile ("earlier.wav"))), "");
        restore (p, blobOf (*saved));
        // The slots are empty, so the "IR File" sources play the built-in
        // cabinet; everything else is the state's.
        EXPECT_EQ (p.getImpulsePath (0), "");
        EXPECT_EQ (p.getImpulsePath (1), "");
        EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
        EXPECT_EQ (valueOf (p, "micASource"), 1.0f);
        EXPECT_EQ (valueOf (p, "micBSource"), 1.0f);
        EXPECT_EQ (valueOf (p, "micBOn"), 1.0f);
        EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 7.5f);
        EXPECT_EQ (p.getChainOrder(), (ChainOrder { 2, 0, 1, 3 }));
    }
}

TEST_F (PortableState, PathsLongerThan260CharactersWorkOrAreRefusedCleanly)
{
    // Past Windows' classic MAX_PATH. Where the system refuses such a path,
    // the load says so and the slot keeps its file; where it allows it, the
    // path round-trips like any other.
    auto folder = home.folder;
    while (folder.getFullPathName().length() <= 280)
        folder = folder.getChildFile (juce::String::repeatedString ("d", 40));
    const auto earlier = writeTestImpulse (home.folder.getChildFile ("earlier.wav"));

    RigmontProcessor p;
    ASSERT_EQ (p.loadImpulseFile (0, earlier), "");
    const auto longFile = folder.getChildFile ("long cab.wav");
    if (! folder.createDirectory() || ! writeTestImpulse (longFile).existsAsFile())
    {
        EXPECT_EQ (p.loadImpulseFile (0, longFile), "Could not read long cab.wav");
        EXPECT_EQ (p.getImpulsePath (0), earlier.getFullPathName());
        return;
    }
    ASSERT_GT (longFile.getFullPathName().length(), 260);
    expectRoundTrips (longFile, earlier);
}
