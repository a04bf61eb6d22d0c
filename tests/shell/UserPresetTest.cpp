/*
 * Saves and loads presets through RigmontProcessor against real files and checks three sides of
 * the result: what the processor then reports, which files the presets folder holds, and what a
 * second processor gets from loading them. Every test has its own fixture, so it starts with a new
 * processor and a new temporary home. Later steps lean on earlier ones inside a test: a save
 * creates the folder and file that the following loads, moves and listings use. Refused saves and
 * loads are checked for leaving files, name and state as they were.
 */
#include "support/StateTestSupport.h"

#include "shell/UserPresets.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class UserPresets : public ::testing::Test
{
protected:
    // Declared before the processor, so it is built first and destroyed last: the processor never
    // exists outside the temporary home.
    TemporaryHome home;
    RigmontProcessor processor;

    juce::File folder() const { return RigmontProcessor::presetsFolder(); }

    // Lists folders and hidden files as well, so the size checks also notice anything a save
    // leaves beside the preset. It doesn't look into subfolders.
    juce::Array<juce::File> presetFiles() const
    {
        return folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                        juce::File::FollowSymlinks::no);
    }
};
} // namespace

TEST_F (UserPresets, FolderLivesInTheUsersApplicationDataFolder)
{
    EXPECT_EQ (folder(), home.applicationData.getChildFile ("Velmor Audio/Velmor-Rigmont/Presets"));
    EXPECT_FALSE (folder().exists()); // made by the first save only
}

// A preset's file keeps its whole name: what a file name cannot hold is
// written %XX, so the menu shows the name as typed and two names never
// share a file; and the file always lands in the presets folder itself.
TEST_F (UserPresets, FileNamesKeepTheNameAndStayInsideTheFolder)
{
    const juce::String longName = juce::String::repeatedString ("a", 300);
    // Two bytes a letter in UTF-8, 400 in all. Together with the plain name it shows that the
    // limit counts bytes: 200 letters of one remain, but 100 of the other.
    const juce::String longWide = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 200); // é
    struct Case
    {
        juce::String name;
        juce::String file; // without ".vrig"; empty: the save fails
    };
    // A replaced character becomes % and its byte in hex: / is 2F and : is 3A, so "AC/DC: Back"
    // gives "AC%2FDC%3A Back". % itself is replaced too, or a typed "%2F" could not be told from
    // an escaped slash. Dots are replaced at the start or end only, so "../x" gives "%2E.%2Fx".
    // Windows device names such as con and LPT1 have their first letter replaced, even with an
    // extension, while "Console" stays as it is.
    const std::vector<Case> cases {
        { "  My Lead  ", "My Lead" },
        { "AC/DC: Back", "AC%2FDC%3A Back" },
        { "ACDC Back", "ACDC Back" },
        { "\"#@,;:<>*^|?\\/x", "%22#@,;%3A%3C%3E%2A^%7C%3F%5C%2Fx" },
        { "???", "%3F%3F%3F" },
        { "50% Wet", "50%25 Wet" },
        { "", "" },
        { "   ", "" },
        { "..", "%2E%2E" },
        { ".", "%2E" },
        { "../x", "%2E.%2Fx" },
        { "../../etc/passwd", "%2E.%2F..%2Fetc%2Fpasswd" },
        { "/tmp/abs", "%2Ftmp%2Fabs" },
        { ".hidden", "%2Ehidden" },
        { "Fade...", "Fade..%2E" },
        { "? . x", "%3F . x" },
        { "tab\there", "tab%09here" },
        { "con", "%63on" },
        { "LPT1.tone", "%4CPT1.tone" },
        { "Console", "Console" },
        { juce::String::fromUTF8 ("Caf\xc3\xa9 Cr\xc3\xa8me"), juce::String::fromUTF8 ("Caf\xc3\xa9 Cr\xc3\xa8me") },
        { longName, longName.substring (0, 200) },
        { longWide, longWide.substring (0, 100) }, // 200 bytes of UTF-8
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.quoted());
        // Each case starts without a folder, so the save has to create it and the count of one
        // below covers this case's file alone.
        folder().deleteRecursively();
        // A known name to start from, so that a refused save can be seen to leave it in place.
        showPresetName (processor, "Before");

        const bool saved = processor.saveUserPreset (c.name);
        // The expected file name doubles as the expected outcome: it is empty for "" and for "
        // ", which have nothing left once trimmed.
        EXPECT_EQ (saved, c.file.isNotEmpty());
        EXPECT_EQ (presetFileName (c.name), c.file);
        if (! saved)
        {
            EXPECT_EQ (processor.getCurrentPresetName(), "Before");
            EXPECT_EQ (presetFiles().size(), 0);
            continue;
        }
        EXPECT_EQ (processor.getCurrentPresetName(), c.name.trim());
        const auto files = presetFiles();
        // An assertion rather than an expectation, because the checks below read files[0].
        ASSERT_EQ (files.size(), 1);
        // Compares full paths, so a name like "../../etc/passwd" must end up as a plain file
        // directly inside the presets folder.
        EXPECT_EQ (files[0], folder().getChildFile (c.file + ".vrig"));
        EXPECT_EQ (processor.getCurrentPresetFile(), files[0]);
        EXPECT_EQ (juce::parseXML (files[0])->getStringAttribute ("presetName"), c.name.trim());
        EXPECT_EQ (readPresetName (files[0]), c.name.trim());
        // The file's name alone gives the name back, unless it had to be shortened.
        if (c.file.getNumBytesAsUTF8() < 200)
        {
            // Both long names are cut to exactly 200 bytes, so they are the ones left out here;
            // their full name survives only in the presetName attribute checked above.
            EXPECT_EQ (presetNameFromFile (files[0]), c.name.trim());
        }
    }
}

TEST_F (UserPresets, SaveAndLoadRestoreTheWholeRigButNotTheProgram)
{
    processor.setCurrentProgram (6);
    setValue (processor, "ampGain", 2.5f);
    // An order other than ascending or descending, written to the file as one digit per position:
    // "3120".
    processor.setChainOrder ({ 3, 1, 2, 0 });
    ASSERT_TRUE (processor.saveUserPreset ("Rhythm"));
    EXPECT_EQ (processor.getCurrentProgram(), 6);
    const auto file = folder().getChildFile ("Rhythm.vrig");

    // The file's text: declaration, CR LF line ends, the extra attributes.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("order"), "3120");
    EXPECT_TRUE (xml->hasAttribute ("irA"));
    EXPECT_TRUE (xml->hasAttribute ("irB"));

    RigmontProcessor other;
    ASSERT_TRUE (other.loadUserPreset (file));
    // -1 stands for no program: the preset carries the rig's values but not the number 6 that the
    // saving processor still has selected.
    EXPECT_EQ (other.getCurrentProgram(), -1);
    EXPECT_EQ (other.getCurrentPresetName(), "Rhythm");
    EXPECT_EQ (other.getChainOrder(), (ChainOrder { 3, 1, 2, 0 }));
    for (auto* parameter : processor.getParameters())
    {
        // The ID is reached through RangedAudioParameter, so this relies on every parameter of the
        // processor being one.
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
        EXPECT_FLOAT_EQ (valueOf (other, id), valueOf (processor, id)) << id;
    }
}

TEST_F (UserPresets, SavingTheSameNameOverwrites)
{
    setValue (processor, "ampGain", 3.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Lead"));
    setValue (processor, "ampGain", 7.0f);
    // The spaces are trimmed before the file is chosen, so this lands on Lead.vrig again. Reading
    // back 7 rather than 3 shows that the second save replaced the content.
    ASSERT_TRUE (processor.saveUserPreset ("  Lead "));
    ASSERT_EQ (presetFiles().size(), 1);

    RigmontProcessor other;
    ASSERT_TRUE (other.loadUserPreset (folder().getChildFile ("Lead.vrig")));
    EXPECT_FLOAT_EQ (valueOf (other, "ampGain"), 7.0f);
}

// Names are matched ignoring letter case (as Windows' files are): saving
// "my lead" replaces "My Lead", and a preset that stores the name in a file
// of another name, rather than leaving two presets of one name.
TEST_F (UserPresets, SavingANameAnotherPresetHasInOtherLettersReplacesIt)
{
    setValue (processor, "ampGain", 3.0f);
    ASSERT_TRUE (processor.saveUserPreset ("My Lead"));
    // Now two files store the name "My Lead" inside. The save below has to replace both, leaving
    // one file and one menu entry, also where the file system tells "My Lead.vrig" from "my
    // lead.vrig".
    ASSERT_TRUE (folder().getChildFile ("My Lead.vrig").copyFileTo (folder().getChildFile ("Copied.vrig")));
    setValue (processor, "ampGain", 7.0f);
    ASSERT_TRUE (processor.saveUserPreset ("my lead"));

    const auto presets = listUserPresets();
    ASSERT_EQ (presets.size(), 1u);
    EXPECT_EQ (presets[0].name, "my lead");
    EXPECT_EQ (presetFiles().size(), 1);
    EXPECT_EQ (processor.getCurrentPresetFile(), presets[0].file);
    RigmontProcessor other;
    ASSERT_TRUE (other.loadUserPreset (presets[0].file));
    EXPECT_FLOAT_EQ (valueOf (other, "ampGain"), 7.0f);
}

TEST_F (UserPresets, AReadOnlyFolderRefusesTheSaveAndKeepsEverything)
{
    setValue (processor, "ampGain", 3.0f);
    ASSERT_TRUE (processor.saveUserPreset ("Kept"));
    const auto kept = folder().getChildFile ("Kept.vrig").loadFileAsString();
    ASSERT_TRUE (folder().setReadOnly (true));

    // An administrator (root) may write into read-only folders anyway.
    const auto probe = folder().getChildFile ("probe");
    // Tries a real write instead of asking for permissions, since the permission bits don't bind
    // every user.
    if (probe.create().wasOk() && probe.existsAsFile())
    {
        probe.deleteFile();
        // Writable again before the test leaves, so that the folder can be cleared away
        // afterwards.
        folder().setReadOnly (false);
        GTEST_SKIP() << "this user may write into read-only folders (an administrator or root)";
    }

    // Differs from the saved 3, so an overwritten file would show. The last check expects 8 to
    // remain: a refused save doesn't put the old values back into the processor.
    setValue (processor, "ampGain", 8.0f);
    EXPECT_FALSE (processor.saveUserPreset ("Kept"));
    EXPECT_FALSE (processor.saveUserPreset ("New One"));
    folder().setReadOnly (false);
    EXPECT_EQ (processor.getCurrentPresetName(), "Kept");
    EXPECT_EQ (folder().getChildFile ("Kept.vrig").loadFileAsString(), kept);
    EXPECT_EQ (presetFiles().size(), 1);
    EXPECT_FLOAT_EQ (valueOf (processor, "ampGain"), 8.0f);
}

TEST_F (UserPresets, NameComesFromInsideTheFileOrElseFromItsName)
{
    ASSERT_TRUE (processor.saveUserPreset ("Inside Name"));
    const auto renamed = folder().getChildFile ("Other.vrig");
    ASSERT_TRUE (folder().getChildFile ("Inside Name.vrig").moveFileTo (renamed));
    // The file is called Other by now, but the presetName attribute inside it wins.
    ASSERT_TRUE (processor.loadUserPreset (renamed));
    EXPECT_EQ (processor.getCurrentPresetName(), "Inside Name");

    auto xml = juce::parseXML (renamed);
    // Without the attribute only the file's own name is left to go by.
    xml->removeAttribute ("presetName");
    const auto unnamed = folder().getChildFile ("Clean Blues.vrig");
    ASSERT_TRUE (xml->writeTo (unnamed));
    ASSERT_TRUE (processor.loadUserPreset (unnamed));
    EXPECT_EQ (processor.getCurrentPresetName(), "Clean Blues");
    EXPECT_EQ (readPresetName (unnamed), "Clean Blues");
    // Only the last extension is dropped. These paths need not exist, as the name is worked out
    // from the path alone.
    EXPECT_EQ (presetNameFromFile (juce::File ("/x/My.Tone.vrig")), "My.Tone");
    // Text that only looks escaped, or decodes to no text, stays as it is.
    EXPECT_EQ (presetNameFromFile (juce::File ("/x/100%.vrig")), "100%");
    EXPECT_EQ (presetNameFromFile (juce::File ("/x/a%zz.vrig")), "a%zz");
    // %FF is valid hex, but a byte FF never occurs in UTF-8, so the text is kept undecoded.
    EXPECT_EQ (presetNameFromFile (juce::File ("/x/bad%FF.vrig")), "bad%FF");
}

TEST_F (UserPresets, FilesThatAreNotOurPresetsChangeNothingAndSayWhy)
{
    folder().createDirectory();
    const auto write = [&] (const char* name, const juce::String& text) {
        const auto file = folder().getChildFile (name);
        file.replaceWithText (text);
        return file;
    };
    // The root counts as a level: nested (32) is the root around 31 elements, exactly at the limit
    // that the last check of this test expects to pass.
    const auto nested = [] (int levels) {
        return "<VelmorRigmont>" + juce::String::repeatedString ("<a>", levels - 1)
            + juce::String::repeatedString ("</a>", levels - 1) + "</VelmorRigmont>";
    };
    const juce::String param = "<PARAM id=\"ampGain\" value=\"9\"/>";
    // Entity b expands to only 100 characters, so it is the document type itself that gets
    // refused, not the size of the result.
    const juce::String entities = "<?xml version=\"1.0\"?><!DOCTYPE VelmorRigmont [<!ENTITY a \"aaaaaaaaaa\">"
                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><VelmorRigmont presetName=\"&b;\"/>";
    struct Case
    {
        juce::File file;
        const char* why; // in the reason given
    };
    // Each oversized file breaks one limit and stays within the others. The crowded one holds
    // 20000 elements of 31 characters, about 620000 bytes and so below 1024 KB (1048576); the deep
    // one takes about 700000.
    const Case cases[] = {
        { write ("empty.vrig", ""), "not XML" },
        { write ("text.vrig", "just some words"), "not XML" },
        { write ("broken.vrig", "<VelmorRigmont order=\"3210\">" + param), "not XML" },
        { write ("other.vrig", "<?xml version=\"1.0\"?><OtherAmpSim order=\"3210\">" + param + "</OtherAmpSim>"),
          "not a Velmor-Rigmont preset" },
        { write ("deep.vrig", nested (100000)), "nested more than 32 levels deep" },
        { write ("crowded.vrig", "<VelmorRigmont>" + juce::String::repeatedString (param, 20000) + "</VelmorRigmont>"),
          "more than 10000 elements" },
        { write ("large.vrig", "<VelmorRigmont presetName=\"" + juce::String::repeatedString ("x", 1100000) + "\"/>"),
          "larger than 1024 KB" },
        { write ("entities.vrig", entities), "document type" },
        { folder().getChildFile ("missing.vrig"), "not a file" },
        { folder(), "not a file" },
    };

    processor.setCurrentProgram (4);
    // The whole state, compared after each case, so a refused file that changed any saved value
    // would show.
    const auto before = saveState (processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        juce::String problem;
        EXPECT_FALSE (processor.loadUserPreset (c.file, &problem));
        EXPECT_TRUE (problem.contains (c.why)) << problem;
        EXPECT_EQ (processor.getCurrentProgram(), 4);
        EXPECT_EQ (processor.getCurrentPresetName(), "Pop-Punk Rhythm");
        EXPECT_EQ (saveState (processor), before);
        // The preset menu lists it by its file's name.
        EXPECT_EQ (readPresetName (c.file), presetNameFromFile (c.file));
    }
    // Just inside the limits, a preset still loads.
    EXPECT_TRUE (processor.loadUserPreset (write ("nested.vrig", nested (32))));
}
