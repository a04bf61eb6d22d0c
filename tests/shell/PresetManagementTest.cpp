// Keeping the user presets tidy: name order, rename, delete, import and
// export, each leaving exactly the files it should and nothing else.
#include "ImpulseTestFiles.h"
#include "RigTestSupport.h"

#include "shell/UserPresets.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Each test gets a fresh fixture. Members are built in declaration order and destroyed in reverse,
// so the temporary home exists before the processor is constructed and outlives it; keep home
// first.
class PresetManagement : public ::testing::Test
{
protected:
    TemporaryHome home;
    ScratchFolder elsewhere;
    RigmontProcessor processor;

    juce::File folder() const { return RigmontProcessor::presetsFolder(); }

    // Writes a preset whose revMix value identifies it later, and makes it the shown preset. The
    // ASSERT returns from this helper alone: a failed save is recorded, but the calling test runs
    // on.
    void save (const juce::String& name, float revMix)
    {
        setValue (processor, "revMix", revMix);
        ASSERT_TRUE (processor.saveUserPreset (name));
    }
};
} // namespace

TEST_F (PresetManagement, UserPresetsAreListedInNameOrderThenTheMenuStepsThroughThemAll)
{
    save ("b Lead", 1.0f);
    save ("A Clean", 2.0f);
    save ("AC/DC: Back", 3.0f);
    // A file whose name differs from the name it stores sorts by the name.
    folder().getChildFile ("A Clean.vrig").moveFileTo (folder().getChildFile ("zz.vrig"));

    juce::StringArray names;
    for (const auto& entry : listUserPresets())
        names.add (entry.name);
    // Sorted by file, "A Clean" would come last, as zz.vrig. By stored name it comes first, and "b
    // Lead" stays last.
    EXPECT_EQ (names, (juce::StringArray { "A Clean", "AC/DC: Back", "b Lead" }));

    const auto menu = presetsInMenuOrder();
    // 16 built-in programs fill 0 to 15 and the three user presets follow at 16 to 18. This is an
    // ASSERT because the lines below index up to 18.
    ASSERT_EQ (menu.size(), 19u);
    EXPECT_EQ (menu[0].name, "Default");
    EXPECT_EQ (menu[15].program, 15);
    EXPECT_EQ (menu[16].file, folder().getChildFile ("zz.vrig"));
    EXPECT_EQ (menu[18].name, "b Lead");

    EXPECT_EQ (menuIndexOf (menu, 6, {}), 6);
    EXPECT_EQ (menuIndexOf (menu, -1, folder().getChildFile ("b Lead.vrig")), 18);
    // A file, when given, decides over the program: gone.vrig is in no entry, so the answer is -1
    // although program 3 exists.
    EXPECT_EQ (menuIndexOf (menu, 3, folder().getChildFile ("gone.vrig")), -1);
    EXPECT_EQ (menuIndexOf (menu, -1, {}), -1);
}

TEST (PresetMenuStep, WrapsBothWaysAndStartsAtAnEndFromNowhere)
{
    struct Case
    {
        int current, delta, count, expected;
    };
    // Plain wrapping covers the first four cases only. From -1 a step back must reach 18, where
    // wrapping -2 would give 17; 40 lies outside the menu and counts as nowhere, so a step forward
    // gives 0, where 41 modulo 19 would give 3. An empty menu has no index to offer and yields -1.
    for (const auto& c : std::vector<Case> { { 0, 1, 19, 1 },
                                             { 18, 1, 19, 0 },
                                             { 0, -1, 19, 18 },
                                             { 5, -1, 19, 4 },
                                             { -1, 1, 19, 0 },
                                             { -1, -1, 19, 18 },
                                             { 40, 1, 19, 0 },
                                             { 3, 1, 0, -1 } })
        EXPECT_EQ (steppedMenuIndex (c.current, c.delta, c.count), c.expected)
            << c.current << " " << c.delta << " of " << c.count;
}

// One attempt to rename Lead.vrig while Other.vrig lies beside it; done is the expected outcome.
struct RenameCase
{
    const char* name;
    const char* newName;
    bool replace;
    bool done;
    // The complete folder listing, compared in order, so a leftover old file or a stray extra one
    // fails the case.
    juce::StringArray filesAfter;
};

TEST_F (PresetManagement, RenameMovesTheFileAndStoresTheNameOrRefuses)
{
    // Names collide regardless of letter case: "other" is refused because of Other.vrig. Yet
    // "lead" for Lead must pass, since the only preset in its way is the one being renamed. In
    // file names "/" becomes %2F and ":" becomes %3A, while the stored name keeps the original
    // characters.
    const std::vector<RenameCase> cases {
        { "plain", "Crunch", false, true, { "Crunch.vrig", "Other.vrig" } },
        { "letter case only", "lead", false, true, { "lead.vrig", "Other.vrig" } },
        { "onto itself", "Lead", false, true, { "Lead.vrig", "Other.vrig" } },
        { "with characters a file cannot hold", "AC/DC: Back", false, true, { "AC%2FDC%3A Back.vrig", "Other.vrig" } },
        { "onto another preset", "other", false, false, { "Lead.vrig", "Other.vrig" } },
        { "onto another, replacing it", "Other", true, true, { "Other.vrig" } },
        { "blank", "   ", false, false, { "Lead.vrig", "Other.vrig" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every case starts from the same two presets. With the folder gone, the first save below
        // also has to create it again.
        folder().deleteRecursively();
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".Trash").deleteRecursively();
        // The two values differ on purpose: after a replace, reading 42 proves that the surviving
        // file holds Lead's rig, where 10 would mean that Other's was left in place.
        save ("Other", 10.0f);
        save ("Lead", 42.0f); // shown now, from its file
        const auto lead = folder().getChildFile ("Lead.vrig");

        const auto result = processor.renameUserPreset (lead, c.newName, c.replace);
        EXPECT_EQ (result.done(), c.done) << result.error;
        EXPECT_EQ (presetFolderContents(), c.filesAfter);
        // A refusal must leave both sides alone: the name the processor shows and the name stored
        // inside the file. The remaining checks apply to a completed rename, so the case ends
        // here.
        if (! c.done)
        {
            EXPECT_EQ (processor.getCurrentPresetName(), "Lead");
            EXPECT_EQ (readPresetName (lead), "Lead");
            continue;
        }
        EXPECT_EQ (processor.getCurrentPresetName(), juce::String (c.newName));
        // The shown preset has to follow its file to the new place, or it would point at a path
        // that no longer exists.
        EXPECT_EQ (processor.getCurrentPresetFile(), result.file);
        EXPECT_EQ (readPresetName (result.file), juce::String (c.newName));
        // The renamed preset is the same rig.
        RigmontProcessor other;
        // Loaded into a second processor because the first still holds 42 in memory and would pass
        // whatever the file contained.
        ASSERT_TRUE (other.loadUserPreset (result.file));
        EXPECT_FLOAT_EQ (valueOf (other, "revMix"), 42.0f);
    }

    // A taken name is refused with the preset that has it.
    save ("Lead", 1.0f);
    // The last case in the loop was refused, so Other.vrig is still there. The typed "OTHER"
    // differs in letter case, and the result names the file actually found, not the one typed.
    const auto refused = processor.renameUserPreset (folder().getChildFile ("Lead.vrig"), "OTHER", false);
    EXPECT_EQ (refused.existing, folder().getChildFile ("Other.vrig"));
}

TEST_F (PresetManagement, DeleteMovesToTheTrashOrAsksBeforeDeletingForGood)
{
    save ("Lead", 42.0f);
    save ("Keep", 1.0f);
    const auto lead = folder().getChildFile ("Lead.vrig");

    // Which branch runs depends on the platform's temporary home. Both end with Lead.vrig gone, so
    // the checks after them are shared.
    if (! home.hasTrash())
    {
        // No trash folder in this home: nothing happens until allowed.
        EXPECT_EQ (processor.deleteUserPreset (lead, false), PresetDeletion::noTrash);
        EXPECT_TRUE (lead.existsAsFile());
        // The second argument is the permission to delete for good; with it the same call goes
        // through.
        EXPECT_EQ (processor.deleteUserPreset (lead, true), PresetDeletion::deleted);
    }
    else // the system's trash (Windows' Recycle Bin) takes it without asking
    {
        EXPECT_EQ (processor.deleteUserPreset (lead, false), PresetDeletion::movedToTrash);
    }
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Keep.vrig" }));
    // The file is already gone on either branch, and permission to delete does not turn a missing
    // file into a success.
    EXPECT_EQ (processor.deleteUserPreset (lead, true), PresetDeletion::failed);

    // With a trash, the file goes there; the shown preset no longer has a file.
    const auto trash = home.makeTrash();
    ASSERT_TRUE (home.hasTrash());
    const auto keep = folder().getChildFile ("Keep.vrig");
    // Keep was saved last, so it is the shown preset; the checks on the current file and name at
    // the end depend on that.
    ASSERT_EQ (processor.getCurrentPresetFile(), keep);
    EXPECT_EQ (processor.deleteUserPreset (keep, false), PresetDeletion::movedToTrash);
    EXPECT_TRUE (presetFolderContents().isEmpty());
    // An empty File means there is no trash folder to look into, so the arrival of the file can be
    // checked only when a folder was given.
    if (trash != juce::File())
    {
        EXPECT_TRUE (trash.getChildFile ("Keep.vrig").existsAsFile());
    }
    EXPECT_EQ (processor.getCurrentPresetFile(), juce::File());
    // Only the link to the file is dropped. The rig stays loaded, so its name stays shown.
    EXPECT_EQ (processor.getCurrentPresetName(), "Keep");
}

// One file offered for import while Taken.vrig is already in the folder.
struct ImportCase
{
    const char* name;
    // The source file's name, which matters only when the content stores no preset name.
    juce::String fileName;
    juce::String content;
    bool replace;
    bool done;
    juce::StringArray filesAfter;
};

TEST_F (PresetManagement, ImportCopiesGoodPresetsInAndNothingElse)
{
    save ("Taken", 5.0f);
    // Real saved text serves as the base, so the variants below differ from a valid preset in just
    // the one respect each case is about.
    const auto good = folder().getChildFile ("Taken.vrig").loadFileAsString();
    // Parses the text anew on each call, so no variant inherits a change made for another.
    const auto named = [&] (const juce::String& name) {
        auto xml = juce::parseXML (good);
        xml->setAttribute ("presetName", name);
        return xml->toString();
    };
    // Called on the spot: unnamed is the finished text, not a function.
    const auto unnamed = [&] {
        auto xml = juce::parseXML (good);
        xml->removeAttribute ("presetName");
        return xml->toString();
    }();
    // The stored name decides the file name: x.vrig holding "Friend's Lead" arrives as Friend's
    // Lead.vrig. Without one the source's own name is used, as with Clean Blues.vrig. Half of a
    // preset's text is no longer well-formed XML, and a well-formed document with another root is
    // refused too. "taken" collides with Taken despite the letter case.
    const std::vector<ImportCase> cases {
        { "a preset", "x.vrig", named ("Friend's Lead"), false, true, { "Friend's Lead.vrig", "Taken.vrig" } },
        { "a preset without a stored name",
          "Clean Blues.vrig",
          unnamed,
          false,
          true,
          { "Clean Blues.vrig", "Taken.vrig" } },
        { "a damaged preset", "Broken.vrig", good.substring (0, good.length() / 2), false, false, { "Taken.vrig" } },
        { "not XML", "Noise.vrig", "\x01\x02 not xml", false, false, { "Taken.vrig" } },
        { "another product's XML", "Other.vrig", "<OtherPlugin presetName=\"X\"/>", false, false, { "Taken.vrig" } },
        { "a taken name", "y.vrig", named ("taken"), false, false, { "Taken.vrig" } },
        { "a taken name, replacing it", "y.vrig", named ("Taken"), true, true, { "Taken.vrig" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears what earlier cases imported but keeps Taken.vrig, which the name collisions need.
        for (const auto& f : folder().findChildFiles (juce::File::findFiles, false, "*"))
            if (f.getFileName() != "Taken.vrig")
                f.deleteFile();
        const auto source = elsewhere / c.fileName;
        source.replaceWithText (c.content);

        const auto result = processor.importUserPreset (source, c.replace);
        EXPECT_EQ (result.done(), c.done) << result.error;
        EXPECT_EQ (presetFolderContents(), c.filesAfter);
        EXPECT_TRUE (source.existsAsFile()); // copied, not moved
        if (c.done)
        {
            // A fresh processor shows that the imported file itself loads and carries the 5 saved
            // in Taken.
            RigmontProcessor other;
            ASSERT_TRUE (other.loadUserPreset (result.file));
            EXPECT_FLOAT_EQ (valueOf (other, "revMix"), 5.0f);
        }
    }
}

TEST_F (PresetManagement, ExportWritesTheRigAnywhereAndChangesNothingShown)
{
    processor.setCurrentProgram (6);
    processor.loadImpulseFile (0, writeTestImpulse (elsewhere / "Cab.wav"));
    // The program's own value is 7, so 2.5 makes the rig differ from it; the export has to carry
    // the edit and leave the edited mark standing.
    setValue (processor, "ampGain", 2.5f);

    // An empty string means success, and anything else is the error. The name was given without an
    // extension, so the file written is Shared.vrig.
    EXPECT_EQ (processor.exportPreset (elsewhere / "Shared"), "");
    const auto file = elsewhere / "Shared.vrig";
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Thrash Rhythm");
    EXPECT_EQ (processor.getCurrentPresetFile(), juce::File());
    EXPECT_TRUE (processor.isPresetEdited());
    // Nothing was saved in this test, so an export that touched the user's presets would show up
    // as this folder.
    EXPECT_FALSE (folder().exists());

    RigmontProcessor other;
    ASSERT_TRUE (other.loadUserPreset (file));
    EXPECT_EQ (other.getCurrentPresetName(), "Thrash Rhythm");
    EXPECT_FLOAT_EQ (valueOf (other, "ampGain"), 2.5f);
    EXPECT_EQ (other.getImpulsePath (0), (elsewhere / "Cab.wav").getFullPathName());

    // The parent folder is missing, so the export must report an error.
    EXPECT_NE (processor.exportPreset ((elsewhere / "no such folder").getChildFile ("x.vrig")), "");

    // ".vrig" is added to the name chosen, never put in place of a part of it.
    const std::pair<const char*, const char*> names[] {
        { "Lead v1.2", "Lead v1.2.vrig" },
        { "Shared.VRIG", "Shared.VRIG" },
        { "tone.xml", "tone.xml.vrig" },
    };
    for (const auto& [chosen, written] : names)
    {
        EXPECT_EQ (presetExportFile (elsewhere / chosen), elsewhere / written);
        EXPECT_EQ (processor.exportPreset (elsewhere / chosen), "");
        EXPECT_TRUE ((elsewhere / written).existsAsFile()) << written;
    }
    // Replacing what looks like an extension would take ".2" off "Lead v1.2" and write this file.
    EXPECT_FALSE ((elsewhere / "Lead v1.vrig").exists());
}

// The preset box marks a preset as edited from the first change until it
// is saved or another is loaded; going back to its values unmarks it.
TEST_F (PresetManagement, APresetIsEditedFromTheFirstChangeUntilSavedOrLoaded)
{
    processor.setCurrentProgram (6);
    EXPECT_FALSE (processor.isPresetEdited());
    setValue (processor, "ampGain", 9.0f);
    EXPECT_TRUE (processor.isPresetEdited());
    setValue (processor, "ampGain", 7.0f); // Thrash Rhythm's own value
    EXPECT_FALSE (processor.isPresetEdited());

    // The order of the chain counts as an edit just as a parameter does, and so does the impulse
    // loaded further down.
    processor.setChainOrder ({ 3, 2, 1, 0 });
    EXPECT_TRUE (processor.isPresetEdited());
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    EXPECT_FALSE (processor.isPresetEdited());
    processor.loadImpulseFile (1, writeTestImpulse (elsewhere / "B.wav"));
    EXPECT_TRUE (processor.isPresetEdited());

    // The state keeps the mark; a state without it (today's) is unedited.
    RigmontProcessor restored;
    auto xml = xmlOf (saveState (processor));
    EXPECT_EQ (xml->getStringAttribute ("presetEdited"), "1");
    restore (restored, blobOf (*xml));
    EXPECT_TRUE (restored.isPresetEdited());
    xml->removeAttribute ("presetEdited");
    // The restore before this one left the processor marked as edited, so this also proves that a
    // missing attribute clears the mark instead of leaving the old one.
    restore (restored, blobOf (*xml));
    EXPECT_FALSE (restored.isPresetEdited());

    ASSERT_TRUE (processor.loadUserPreset (folder().getChildFile ("Mine.vrig")));
    EXPECT_FALSE (processor.isPresetEdited());
    // An unedited rig writes no attribute at all, rather than "0".
    EXPECT_FALSE (xmlOf (saveState (processor))->hasAttribute ("presetEdited"));
}
