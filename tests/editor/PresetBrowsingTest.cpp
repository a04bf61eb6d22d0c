// Browsing and tidying presets from the header: the edited mark, previous
// and next, loads as undo steps, and the menu's rename, delete, import,
// export and folder entries, leaving exactly the files they should.
#include "DisplaySupport.h"
#include "EditorTestSupport.h"

#include "shell/UserPresets.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
class PresetBrowsing : public ::testing::Test
{
protected:
    PreparedDisplay display;
    TemporaryHome home;
    OpenEditor open;
    RigmontProcessor& processor = open.processor;
    MainPanel& panel = open.panel;
    PresetBar& bar = panel.getPresetBar();
    juce::ComboBox& box = panel.getPresetBox();

    juce::File folder() const { return RigmontProcessor::presetsFolder(); }

    void savePreset (const juce::String& name, float revMix)
    {
        setParameter (processor, "revMix", revMix);
        ASSERT_TRUE (processor.saveUserPreset (name));
    }

    void choose (int id)
    {
        box.setSelectedId (id);
        pumpMessages();
        panel.tick();
    }

    juce::String note()
    {
        auto& shown = panel.getFileNote();
        return shown.isVisible() ? shown.getText() : juce::String();
    }

    bool entryEnabled (int id)
    {
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isEnabled;
        return false;
    }
};
} // namespace

TEST_F (PresetBrowsing, TheBoxMarksAnEditedPresetUntilItIsSavedOrAnotherLoaded)
{
    processor.setCurrentProgram (6);
    panel.tick();
    EXPECT_EQ (box.getText(), "Thrash Rhythm");
    EXPECT_EQ (box.getSelectedId(), 7);

    setParameter (processor, "ampGain", 9.0f);
    panel.tick();
    EXPECT_EQ (box.getText(), "Thrash Rhythm *");
    setParameter (processor, "ampGain", 7.0f); // back to the preset's own value
    panel.tick();
    EXPECT_EQ (box.getText(), "Thrash Rhythm");

    processor.setChainOrder ({ 3, 2, 1, 0 });
    panel.tick();
    EXPECT_EQ (box.getText(), "Thrash Rhythm *");
    choose (7); // the same preset again, as it was
    EXPECT_EQ (box.getText(), "Thrash Rhythm");
    EXPECT_EQ (processor.getChainOrder(), defaultChainOrder);

    processor.setChainOrder ({ 3, 2, 1, 0 });
    ASSERT_TRUE (processor.saveUserPreset ("Mine"));
    panel.rebuildPresetMenu();
    panel.tick();
    EXPECT_EQ (box.getText(), "Mine");
}

TEST_F (PresetBrowsing, PreviousAndNextStepThroughFactoryThenUserPresetsWrapping)
{
    savePreset ("b Lead", 1.0f);
    savePreset ("A Clean", 2.0f);
    processor.setCurrentProgram (0);
    panel.rebuildPresetMenu();

    const auto press = [&] (juce::Button& button) {
        button.onClick();
        panel.tick();
        return processor.getCurrentPresetName();
    };
    auto& previous = bar.getPreviousButton();
    auto& next = bar.getNextButton();
    EXPECT_EQ (press (previous), "b Lead"); // from the first, back to the last
    EXPECT_EQ (press (previous), "A Clean");
    EXPECT_EQ (press (previous), "Bass: Vintage B-15");
    EXPECT_EQ (press (next), "A Clean");
    EXPECT_EQ (press (next), "b Lead");
    EXPECT_EQ (press (next), "Default");
    EXPECT_EQ (box.getText(), "Default");

    // Each is a step of its own.
    auto& history = processor.getEditHistory();
    EXPECT_EQ (history.getUndoDescription(), "Load Preset \"Default\"");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.getCurrentPresetName(), "b Lead");
    EXPECT_FLOAT_EQ ((float) parameterValue (processor, "revMix"), 1.0f);
}

// A damaged file among the presets is stepped over, both ways, with the
// reason, rather than tried again at every press.
TEST_F (PresetBrowsing, StepsGoPastAPresetThatWillNotLoad)
{
    savePreset ("A Clean", 1.0f);
    savePreset ("C Lead", 3.0f);
    ASSERT_TRUE (
        folder().getChildFile ("B Broken.vrig").replaceWithText ("<VelmorRigmont presetName=\"B Broken\"><PA"));
    ASSERT_TRUE (processor.loadUserPreset (folder().getChildFile ("A Clean.vrig")));
    panel.rebuildPresetMenu();
    auto& history = processor.getEditHistory();
    history.clear();

    bar.getNextButton().onClick();
    panel.tick();
    EXPECT_EQ (processor.getCurrentPresetName(), "C Lead");
    EXPECT_TRUE (note().startsWith ("Could not load preset \"B Broken\": it ")) << note();
    EXPECT_TRUE (note().endsWith ("; stepped on to \"C Lead\"")) << note();
    EXPECT_EQ (history.getUndoDescription(), "Load Preset \"C Lead\"");

    bar.getPreviousButton().onClick();
    panel.tick();
    EXPECT_EQ (processor.getCurrentPresetName(), "A Clean");
    EXPECT_FLOAT_EQ ((float) parameterValue (processor, "revMix"), 1.0f);

    // Two steps, one per preset reached.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.getCurrentPresetName(), "C Lead");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.getCurrentPresetName(), "A Clean");
    EXPECT_FALSE (history.canUndo());
}

TEST_F (PresetBrowsing, ChoosingAPresetFromTheMenuIsAnUndoStep)
{
    processor.setCurrentProgram (2);
    setParameter (processor, "ampGain", 1.5f);
    panel.tick();
    choose (10);
    EXPECT_EQ (processor.getCurrentProgram(), 9);
    auto& history = processor.getEditHistory();
    EXPECT_EQ (history.getUndoDescription(), "Load Preset \"" + processor.getProgramName (9) + "\"");
    ASSERT_TRUE (history.undo());
    panel.tick();
    EXPECT_EQ (processor.getCurrentProgram(), 2);
    EXPECT_DOUBLE_EQ (parameterValue (processor, "ampGain"), 1.5);
    EXPECT_EQ (box.getText(), processor.getProgramName (2) + " *");
}

TEST_F (PresetBrowsing, RenameAndDeleteAreOfferedForTheUserPresetLoaded)
{
    processor.setCurrentProgram (3);
    panel.rebuildPresetMenu();
    EXPECT_FALSE (entryEnabled (PresetBar::renameEntry));
    EXPECT_FALSE (entryEnabled (PresetBar::deleteEntry));
    EXPECT_TRUE (entryEnabled (PresetBar::importEntry));

    savePreset ("Lead", 42.0f);
    savePreset ("Other", 5.0f);
    ASSERT_TRUE (processor.loadUserPreset (folder().getChildFile ("Lead.vrig")));
    panel.rebuildPresetMenu();
    EXPECT_TRUE (entryEnabled (PresetBar::renameEntry));
    EXPECT_EQ (box.getItemText (box.indexOfItemId (PresetBar::renameEntry)), "Rename \"Lead\"...");

    bar.rename ("Solo", false);
    panel.tick();
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Other.vrig", "Solo.vrig" }));
    EXPECT_EQ (box.getText(), "Solo");
    EXPECT_EQ (note(), "Renamed \"Lead\" to \"Solo\"");

    bar.rename ("Other", true); // the answer to "Replace it?"
    panel.tick();
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Other.vrig" }));
    EXPECT_EQ (readPresetName (folder().getChildFile ("Other.vrig")), "Other");
    RigmontProcessor reader;
    ASSERT_TRUE (reader.loadUserPreset (folder().getChildFile ("Other.vrig")));
    EXPECT_FLOAT_EQ ((float) parameterValue (reader, "revMix"), 42.0f);

    bar.deleteLoaded (true); // the answer to "delete it for good?"
    panel.tick();
    EXPECT_TRUE (presetFolderContents().isEmpty());
    // Where there is a trash (always on Windows) the file goes there all the same.
    EXPECT_EQ (note(), home.hasTrash() ? "Moved the preset \"Other\" to the trash" : "Deleted the preset \"Other\"");
    EXPECT_EQ (box.getText(), "Other"); // the rig stays; only its file went
    EXPECT_EQ (processor.getCurrentPresetFile(), juce::File());
}

TEST_F (PresetBrowsing, ImportCopiesGoodFilesInAndExportWritesTheRigOut)
{
    juce::TemporaryFile holder;
    const auto elsewhere = holder.getFile();
    ASSERT_TRUE (elsewhere.createDirectory());

    processor.setCurrentProgram (5);
    setParameter (processor, "revMix", 64.0f);
    bar.exportTo (elsewhere.getChildFile ("Shared"));
    EXPECT_TRUE (elsewhere.getChildFile ("Shared.vrig").existsAsFile());
    EXPECT_TRUE (note().startsWith ("Exported \"Hard Rock Lead\"")) << note();
    EXPECT_FALSE (folder().exists());

    bar.importFile (elsewhere.getChildFile ("Shared.vrig"), false);
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Hard Rock Lead.vrig" }));
    EXPECT_EQ (box.getItemText (box.indexOfItemId (PresetBar::firstUserPresetId)), "Hard Rock Lead");

    elsewhere.getChildFile ("Broken.vrig").replaceWithText ("<VelmorRigmont presetName=\"Broken\"><PARAM");
    bar.importFile (elsewhere.getChildFile ("Broken.vrig"), false);
    EXPECT_TRUE (note().startsWith ("Could not import: Broken.vrig")) << note();
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Hard Rock Lead.vrig" }));
    elsewhere.deleteRecursively();
}

TEST_F (PresetBrowsing, TheMenuShowsThePresetsFolder)
{
    juce::File shown;
    bar.showFolder = [&] (const juce::File& f) { shown = f; };
    choose (PresetBar::showFolderEntry);
    EXPECT_EQ (shown, folder());
    // The entry acts; the box goes on showing the preset.
    EXPECT_EQ (box.getText(), processor.getCurrentPresetName());
}

namespace
{
class OnScreenPresetBrowsing : public PresetBrowsing
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";
    }

    static juce::AlertWindow* dialog()
    {
        pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Presses a key in the open dialog and waits until its answer is acted on.
    static bool answer (int keyCode)
    {
        auto* shown = dialog();
        if (shown == nullptr)
            return false;
        juce::Component::SafePointer<juce::Component> open (shown);
        static_cast<juce::Component*> (shown)->keyPressed (juce::KeyPress (keyCode));
        return pumpUntil ([&open] { return open == nullptr; });
    }
};
} // namespace

// Delete asks first; without a trash it asks again before deleting for good;
// with one the file goes there.
TEST_F (OnScreenPresetBrowsing, DeleteAsksFirstAndAgainWithoutATrash)
{
    savePreset ("Lead", 1.0f);
    panel.rebuildPresetMenu();
    choose (PresetBar::deleteEntry);
    ASSERT_TRUE (answer (juce::KeyPress::escapeKey)); // "Delete the preset?" - Cancel
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Lead.vrig" }));

    choose (PresetBar::deleteEntry);
    ASSERT_TRUE (answer (juce::KeyPress::returnKey)); // Delete
    if (! home.hasTrash())
    {
        ASSERT_NE (dialog(), nullptr); // no trash here: asked again
        EXPECT_EQ (dialog()->getName(), "Delete preset for good");
        ASSERT_TRUE (answer (juce::KeyPress::returnKey)); // Delete for good
    }
    else // Windows always has its Recycle Bin: nothing more to ask
    {
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }
    EXPECT_TRUE (presetFolderContents().isEmpty());

    const auto trash = home.makeTrash();
    ASSERT_TRUE (home.hasTrash());
    savePreset ("Rhythm", 2.0f);
    panel.rebuildPresetMenu();
    choose (PresetBar::deleteEntry);
    ASSERT_TRUE (answer (juce::KeyPress::returnKey));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr); // nothing more to ask
    EXPECT_TRUE (presetFolderContents().isEmpty());
    if (trash != juce::File())
    {
        EXPECT_TRUE (trash.getChildFile ("Rhythm.vrig").existsAsFile());
    }
}

// As a save does, an import asks before a preset takes a factory preset's
// name: Escape copies nothing, Return imports; another name imports at once.
TEST_F (OnScreenPresetBrowsing, ImportingAFactoryPresetsNameAsks)
{
    juce::TemporaryFile holder;
    const auto elsewhere = holder.getFile();
    ASSERT_TRUE (elsewhere.createDirectory());
    processor.setCurrentProgram (5);
    bar.exportTo (elsewhere.getChildFile ("Shared"));
    for (const auto& [key, files] :
         { std::pair { juce::KeyPress::escapeKey, juce::StringArray {} },
           std::pair { juce::KeyPress::returnKey, juce::StringArray { "Hard Rock Lead.vrig" } } })
    {
        bar.askToImport (elsewhere.getChildFile ("Shared.vrig"));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Import preset");
        ASSERT_TRUE (answer (key));
        EXPECT_EQ (presetFolderContents(), files);
    }

    savePreset ("Solo", 3.0f);
    bar.exportTo (elsewhere.getChildFile ("Solo"));
    folder().getChildFile ("Solo.vrig").deleteFile();
    bar.askToImport (elsewhere.getChildFile ("Solo.vrig"));
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Hard Rock Lead.vrig", "Solo.vrig" }));
    elsewhere.deleteRecursively();
}

// Renaming onto a name another preset has asks before replacing it.
TEST_F (OnScreenPresetBrowsing, RenamingOntoATakenNameAsks)
{
    savePreset ("Other", 5.0f);
    savePreset ("Lead", 1.0f);
    panel.rebuildPresetMenu();
    bar.rename ("other", false);
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), "Replace preset");
    ASSERT_TRUE (answer (juce::KeyPress::escapeKey));
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "Lead.vrig", "Other.vrig" }));
}

// As a save does, a rename asks before a user preset takes a factory
// preset's name: Escape keeps the old name, Return renames.
TEST_F (OnScreenPresetBrowsing, RenamingToAFactoryPresetsNameAsks)
{
    savePreset ("Lead", 1.0f);
    panel.rebuildPresetMenu();
    EXPECT_TRUE (bar.questionBeforeRenaming ("doom fuzz").contains ("is the name of a factory preset"));
    EXPECT_EQ (bar.questionBeforeRenaming ("Solo"), "");
    for (const auto& [key, files] : { std::pair { juce::KeyPress::escapeKey, juce::StringArray { "Lead.vrig" } },
                                      std::pair { juce::KeyPress::returnKey, juce::StringArray { "doom fuzz.vrig" } } })
    {
        bar.askToRename();
        ASSERT_NE (dialog(), nullptr);
        dialog()->getTextEditor ("name")->setText ("doom fuzz");
        ASSERT_TRUE (answer (juce::KeyPress::returnKey));
        ASSERT_NE (dialog(), nullptr);
        EXPECT_EQ (dialog()->getName(), "Rename preset");
        EXPECT_EQ (dialog()->getTextEditor ("name"), nullptr); // the question, not the name again
        ASSERT_TRUE (answer (key));
        EXPECT_EQ (presetFolderContents(), files);
    }
    EXPECT_EQ (processor.getCurrentPresetName(), "doom fuzz");
    // A preset named so already keeps the name in other letters without a question.
    EXPECT_EQ (bar.questionBeforeRenaming ("Doom Fuzz"), "");
}

// An export to a name without ".vrig" writes the name with it added: a file
// of that name, which the chooser never asked about, is replaced only once
// the player says so.
TEST_F (OnScreenPresetBrowsing, ExportingOverAFileTheChooserDidNotNameAsks)
{
    juce::TemporaryFile holder;
    const auto elsewhere = holder.getFile();
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto existing = elsewhere.getChildFile ("Lead.vrig");
    ASSERT_TRUE (existing.replaceWithText ("the player's own"));

    bar.askToExport (elsewhere.getChildFile ("Lead"));
    ASSERT_NE (dialog(), nullptr);
    EXPECT_EQ (dialog()->getName(), "Export preset");
    ASSERT_TRUE (answer (juce::KeyPress::escapeKey));
    EXPECT_EQ (existing.loadFileAsString(), "the player's own");

    bar.askToExport (elsewhere.getChildFile ("Lead"));
    ASSERT_TRUE (answer (juce::KeyPress::returnKey));
    RigmontProcessor reader;
    EXPECT_TRUE (reader.loadUserPreset (existing));

    // A file the chooser named itself has been asked about already.
    bar.askToExport (existing);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (note(), "Exported \"Default\" to Lead.vrig");
    elsewhere.deleteRecursively();
}

// The selector's arrows, once Tab has brought the player there, step through
// the presets as the buttons do: past the last they wrap to the first, and
// never land on the menu's other entries.
TEST_F (OnScreenPresetBrowsing, TheArrowsStepThroughThePresetsOnly)
{
    auto& editor = *open.editor;
    editor.addToDesktop (0);
    editor.setVisible (true);
    savePreset ("Last", 3.0f);
    panel.rebuildPresetMenu();
    panel.tick();
    const auto press = [&] (const juce::KeyPress& key) {
        editor.getPeer()->handleKeyPress (key);
        pumpMessages();
    };
    bar.getPreviousButton().grabKeyboardFocus();
    press (juce::KeyPress (juce::KeyPress::tabKey));
    ASSERT_TRUE (box.hasKeyboardFocus (false));
    press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (processor.getCurrentPresetName(), "Default");
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (processor.getCurrentPresetName(), "Last");
    editor.removeFromDesktop();
}
