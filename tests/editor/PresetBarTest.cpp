// The preset bar: the menu built from the factory list and the user's preset
// files, choosing an entry, and saving through the name dialog. Each test has
// its own home folder, so the user's real presets are never seen or touched.
#include "EditorTestSupport.h"
#include "DisplaySupport.h"

#include "shell/FactoryPresets.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
struct MenuEntry
{
    juce::String text;
    int id = 0; // 0 for headings
};

class PresetBarTest : public ::testing::Test
{
protected:
    PreparedDisplay preparedDisplay; // before the editor
    TemporaryHome home;
    OpenEditor open;
    RigmontProcessor& processor = open.processor;
    MainPanel& panel = open.panel;
    juce::ComboBox& box = panel.getPresetBox();

    juce::File folder() const { return RigmontProcessor::presetsFolder(); }

    void writePresetFiles (const juce::StringArray& names)
    {
        ASSERT_TRUE (folder().createDirectory());
        for (auto& name : names)
            ASSERT_TRUE (folder().getChildFile (name).replaceWithText ("<x/>"));
    }

    std::vector<MenuEntry> menu()
    {
        std::vector<MenuEntry> entries;
        for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
            if (! it.getItem().isSeparator)
                entries.push_back ({ it.getItem().text, it.getItem().isSectionHeader ? 0 : it.getItem().itemID });
        return entries;
    }

    std::vector<MenuEntry> userEntries()
    {
        std::vector<MenuEntry> entries;
        for (auto& e : menu())
            if (e.id >= MainPanel::firstUserPresetId)
                entries.push_back (e);
        return entries;
    }

    // What the note beside the preset bar says now; empty when none shows.
    juce::String note()
    {
        auto& shown = panel.getFileNote();
        return shown.isVisible() ? shown.getText() : juce::String();
    }

    juce::StringArray headings()
    {
        juce::StringArray texts;
        for (auto& e : menu())
            if (e.id == 0)
                texts.add (e.text);
        return texts;
    }
};
} // namespace

TEST_F (PresetBarTest, MenuListsFactoryPresetsThenUserFilesSortedIgnoringCase)
{
    juce::StringArray many;
    for (int i = 299; i >= 0; --i)
        many.add ("p" + juce::String (i).paddedLeft ('0', 3) + ".vrig");

    struct Case
    {
        const char* what;
        juce::StringArray files;
        juce::StringArray firstLabels; // of the user entries, in menu order
        int listed;
    };
    const Case cases[] {
        { "no folder", {}, {}, 0 },
        { "no preset files", { "notes.txt", "x.vrig.bak" }, {}, 0 },
        { "two files", { "b.vrig", "A.vrig" }, { "A", "b" }, 2 },
        { "nothing before the dot", { "c.vrig", ".vrig", "my.lead.vrig" }, { ".vrig", "c", "my.lead" }, 3 },
        { "more than the menu holds", many, { "p000", "p001" }, 256 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder().deleteRecursively();
        if (! c.files.isEmpty())
            writePresetFiles (c.files);
        if (c.files.contains ("notes.txt"))
        {
            ASSERT_TRUE (folder().getChildFile ("folder.vrig").createDirectory()); // folders are not presets
        }
        panel.rebuildPresetMenu();

        // The factory list always comes first, under its headings.
        const auto& presets = factoryPresets();
        for (size_t i = 0; i < presets.size(); ++i)
            EXPECT_EQ (box.getItemText (box.indexOfItemId ((int) i + 1)), juce::String (presets[i].name));
        EXPECT_EQ (headings(),
                   c.listed > 0 ? juce::StringArray ({ "Guitar", "Bass", "User presets" })
                                : juce::StringArray ({ "Guitar", "Bass" }));

        const auto user = userEntries();
        ASSERT_EQ ((int) user.size(), c.listed);
        EXPECT_EQ (panel.getUserPresetCount(), c.listed);
        for (int k = 0; k < c.listed; ++k)
            EXPECT_EQ (user[(size_t) k].id, MainPanel::firstUserPresetId + k);
        for (int k = 0; k < c.firstLabels.size(); ++k)
            EXPECT_EQ (user[(size_t) k].text, c.firstLabels[k]);
    }
    // Of the 300 only the first 256 in sorted order: p000 to p255.
    EXPECT_EQ (userEntries().back().text, "p255");
    EXPECT_EQ (box.indexOfItemId (MainPanel::firstUserPresetId + 256), -1);
}

TEST_F (PresetBarTest, ChoosingAUserEntryLoadsIt)
{
    setParameter (processor, "ampGain", 3.0f);
    ASSERT_TRUE (processor.saveUserPreset ("b"));
    setParameter (processor, "ampGain", 5.0f);
    ASSERT_TRUE (processor.saveUserPreset ("A"));
    panel.rebuildPresetMenu();
    EXPECT_EQ (box.getItemText (box.indexOfItemId (1000)), "A");
    EXPECT_EQ (box.getItemText (box.indexOfItemId (1001)), "b");

    processor.setCurrentProgram (3);
    panel.tick(); // the box shows the program before the user picks, as on screen
    box.setSelectedId (1001);
    pumpMessages();
    EXPECT_EQ (processor.getCurrentPresetName(), "b");
    EXPECT_NEAR (parameterValue (processor, "ampGain"), 3.0, 1e-3);
    panel.tick();
    EXPECT_EQ (box.getSelectedId(), 1001);
}

TEST_F (PresetBarTest, ATickBeforeTheChoiceArrivesDoesNotUndoIt)
{
    processor.setCurrentProgram (2);
    setParameter (processor, "ampGain", 7.0f); // the user's tweak of preset 2
    panel.tick();
    box.setSelectedId (6); // delivered through the message loop
    panel.tick();
    pumpMessages();
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (box.getText(), processor.getProgramName (5));
}

// The name shown, the name in the file and the menu entry agree, and the
// ticked entry is the file the preset came from, whatever its file is called.
TEST_F (PresetBarTest, TheEntryShowsTheStoredNameAndTheLoadedFileIsTicked)
{
    const auto choose = [&] (int id) {
        box.setSelectedId (id);
        pumpMessages();
        panel.tick();
    };

    ASSERT_TRUE (processor.saveUserPreset ("AC/DC Tone"));
    ASSERT_TRUE (processor.saveUserPreset ("ACDC Tone")); // a name of its own, not the same file
    panel.rebuildPresetMenu();
    EXPECT_EQ (box.getText(), "ACDC Tone");
    EXPECT_EQ (box.getSelectedId(), 1001);

    choose (1000);
    EXPECT_EQ (processor.getCurrentPresetName(), "AC/DC Tone");
    EXPECT_EQ (box.getItemText (box.indexOfItemId (1000)), "AC/DC Tone");
    EXPECT_EQ (box.getText(), "AC/DC Tone");
    EXPECT_EQ (box.getSelectedId(), 1000);

    // A file renamed on disk, or one whose name stores none.
    ASSERT_TRUE (processor.saveUserPreset ("Stored Name"));
    ASSERT_TRUE (folder().getChildFile ("Stored Name.vrig").moveFileTo (folder().getChildFile ("On Disk.vrig")));
    auto xml = juce::parseXML (folder().getChildFile ("On Disk.vrig"));
    xml->removeAttribute ("presetName");
    ASSERT_TRUE (xml->writeTo (folder().getChildFile ("Unnamed.vrig")));
    processor.setCurrentProgram (0);
    panel.rebuildPresetMenu();
    ASSERT_EQ (box.getItemText (box.indexOfItemId (1002)), "Stored Name"); // On Disk.vrig
    ASSERT_EQ (box.getItemText (box.indexOfItemId (1003)), "Unnamed");

    for (int id : { 1002, 1003 })
    {
        choose (id);
        EXPECT_EQ (box.getText(), box.getItemText (box.indexOfItemId (id)));
        EXPECT_EQ (box.getSelectedId(), id);
    }

    // A factory program ticks its own entry, not a user preset of the same name.
    ASSERT_TRUE (processor.saveUserPreset (processor.getProgramName (2)));
    processor.setCurrentProgram (2);
    panel.rebuildPresetMenu();
    EXPECT_EQ (box.getSelectedId(), 3);
}

TEST_F (PresetBarTest, AUserFileGoneOrDamagedSinceListingLeavesTheRigAndSaysSo)
{
    const std::pair<const char*, std::function<void (const juce::File&)>> damages[] {
        { "deleted", [] (const juce::File& f) { f.deleteFile(); } },
        { "cut short", [] (const juce::File& f) { f.replaceWithText (f.loadFileAsString().substring (0, 60)); } },
        { "not XML", [] (const juce::File& f) { f.replaceWithText ("\x01\x02 garbage"); } },
        { "someone else's XML",
          [] (const juce::File& f) { f.replaceWithText ("<OTHER><PARAM id=\"ampGain\" value=\"1\"/></OTHER>"); } },
        { "now a folder",
          [] (const juce::File& f) {
              f.deleteFile();
              f.createDirectory();
          } },
    };
    for (const auto& [what, damage] : damages)
    {
        SCOPED_TRACE (what);
        setParameter (processor, "ampGain", 3.0f);
        ASSERT_TRUE (processor.saveUserPreset ("Fragile"));
        panel.rebuildPresetMenu();
        const auto file = folder().getChildFile ("Fragile.vrig");
        damage (file);

        processor.setCurrentProgram (2);
        setParameter (processor, "ampGain", 7.0f);
        const auto before = processor.getCurrentPresetName();
        panel.tick(); // the box now shows the factory preset
        box.setSelectedId (MainPanel::firstUserPresetId);
        pumpMessages();

        EXPECT_NEAR (parameterValue (processor, "ampGain"), 7.0, 1e-3);
        EXPECT_EQ (processor.getCurrentPresetName(), before);
        EXPECT_EQ (processor.getCurrentProgram(), 2);
        // The reason follows the name ("it is not a file", "it is not XML").
        EXPECT_TRUE (note().startsWith ("Could not load preset \"Fragile\": it ")) << note();
        EXPECT_EQ (box.getText(), before + " *"); // still the edited preset
        file.deleteRecursively();
    }
}

// The question before a save names the preset it would replace: one of the
// name in other letters, or one that stores the name in another file.
TEST_F (PresetBarTest, SavingAsksBeforeReplacingAPresetOfTheNameInAnyLetters)
{
    ASSERT_TRUE (processor.saveUserPreset ("My Lead"));
    ASSERT_TRUE (folder().getChildFile ("Solo.vrig").replaceWithText ("<VelmorRigmont presetName=\"Shred\"/>"));
    const std::pair<const char*, const char*> cases[] {
        { "my lead", "You already have a preset named \"My Lead\"." },
        { " MY LEAD ", "You already have a preset named \"My Lead\"." },
        { "shred", "You already have a preset named \"Shred\"." },
        { "Solo", "You already have a preset named \"Shred\"." }, // its file would be written over
    };
    for (const auto& [typed, question] : cases)
        EXPECT_TRUE (panel.getPresetBar().questionBeforeSaving (typed).startsWith (question)) << typed;
    EXPECT_EQ (panel.getPresetBar().questionBeforeSaving ("My Leads"), "");
}

//==============================================================================
// The save dialog is a real window, so these run on a display.
namespace
{
class OnScreenPresetSave : public PresetBarTest
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "needs a display: on Linux, run under xvfb-run -a";
        prepareBareDisplay();
    }

    juce::AlertWindow* openDialog()
    {
        panel.getSaveButton().triggerClick();
        pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; });
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Types a name and presses a key in the dialog; true once its answer
    // has been acted on. The dialog stops being modal first and runs its
    // callback (the save) in a later message, then deletes itself: waiting
    // for the deletion, not the end of the modal state, sees the save done
    // however slowly messages come (as under Wine on a busy machine).
    bool answer (const juce::String& name, int keyCode)
    {
        auto* dialog = openDialog();
        if (dialog == nullptr || dialog->getTextEditor ("name") == nullptr)
            return false;
        dialog->getTextEditor ("name")->setText (name);
        juce::Component::SafePointer<juce::Component> shown (dialog);
        // As the window receives the key (the dialog hides its own override).
        static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (keyCode));
        return pumpUntil ([&shown] { return shown == nullptr; });
    }

    // Keys as the window system delivers them: to the dialog's window, on
    // to whatever holds the focus there.
    static void press (juce::Component& dialog, const juce::KeyPress& key)
    {
        ASSERT_NE (dialog.getPeer(), nullptr);
        dialog.getPeer()->handleKeyPress (key);
    }
    static void type (juce::Component& dialog, const juce::String& text)
    {
        for (auto c : text)
            press (dialog, juce::KeyPress ((int) juce::CharacterFunctions::toUpperCase (c), {}, c));
    }

    // The dialog open now, once it has the keys (or nothing when none opens).
    juce::AlertWindow* dialogWithKeys()
    {
        pumpUntil ([] {
            auto* modal = juce::Component::getCurrentlyModalComponent();
            return modal != nullptr && juce::Component::getCurrentlyFocusedComponent() != nullptr
                && modal->isParentOf (juce::Component::getCurrentlyFocusedComponent());
        });
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    static juce::StringArray buttonTexts (const juce::Component& dialog)
    {
        juce::StringArray texts;
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                texts.add (button->getButtonText());
        return texts;
    }

    // Waits for the dialog to be gone, its answer acted on.
    static bool closed (juce::Component* dialog)
    {
        juce::Component::SafePointer<juce::Component> shown (dialog);
        return pumpUntil ([&shown] { return shown == nullptr; });
    }
};
} // namespace

// The player clicks SAVE, types a name and presses Return: the name field has
// the keys from the start, the typing replaces the current name, Return saves.
TEST_F (OnScreenPresetSave, TheNameFieldHasTheKeysAndReturnSavesTheTypedName)
{
    processor.setCurrentProgram (4);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialogWithKeys(), dialog);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    EXPECT_TRUE (field->hasKeyboardFocus (false));

    type (*dialog, "Crunch");
    EXPECT_EQ (field->getText(), "Crunch");
    press (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (closed (dialog));
    EXPECT_TRUE (folder().getChildFile ("Crunch.vrig").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Crunch");
    EXPECT_EQ (note(), "Saved preset \"Crunch\"");
    // Told under SAVE, which the player just used.
    auto& save = panel.getSaveButton();
    const auto button = panel.getLocalArea (&save, save.getLocalBounds());
    const auto told = panel.getFileNote().getBounds();
    EXPECT_TRUE (told.getX() <= button.getCentreX() && button.getCentreX() <= told.getRight()) << told.toString();
    EXPECT_NEAR (told.getY(), button.getBottom(), 2);
}

// What is typed before the dialog's first messages have been delivered (a
// quick player, a busy message thread) stays typed and is what is saved.
TEST_F (OnScreenPresetSave, WhatIsTypedAtOnceIsKept)
{
    processor.setCurrentProgram (4);
    panel.getPresetBar().askForName (processor.getCurrentPresetName());
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    field->selectAll();
    field->insertTextAtCaret ("Quick");

    pumpMessages();
    EXPECT_EQ (field->getText(), "Quick");
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (closed (dialog));
    EXPECT_TRUE (folder().getChildFile ("Quick.vrig").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "Quick");
}

// The host may close the editor while a dialog of the preset bar is open:
// the dialog closes with it, and its answer can no longer come.
TEST_F (OnScreenPresetSave, ClosingTheEditorClosesItsOpenDialog)
{
    for (const bool atTheQuestion : { false, true })
    {
        SCOPED_TRACE (atTheQuestion ? "the question" : "the name dialog");
        OpenEditor other;
        auto& bar = other.panel.getPresetBar();
        bar.askForName (atTheQuestion ? other.processor.getProgramName (0) : juce::String ("Unasked"));
        auto* dialog = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (dialog, nullptr);
        if (atTheQuestion)
        {
            static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (closed (dialog));
            dialog = juce::Component::getCurrentlyModalComponent();
            ASSERT_NE (dialog, nullptr);
            ASSERT_TRUE (bar.questionBeforeSaving (other.processor.getProgramName (0)).isNotEmpty());
        }
        const juce::Component::SafePointer<juce::Component> shown (dialog);

        other.editor.reset();
        EXPECT_EQ (shown, nullptr);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        pumpMessages(); // where the answer would have arrived
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        EXPECT_FALSE (folder().exists());
    }
}

// A user preset must not stand beside a factory preset of its name, nor
// replace one of the player's own, without the player knowing.
TEST_F (OnScreenPresetSave, SavingUnderAFactoryOrAnExistingNameAsksFirst)
{
    ASSERT_TRUE (processor.saveUserPreset ("My Lead"));
    const auto myLead = folder().getChildFile ("My Lead.vrig");
    const auto savedBefore = myLead.loadFileAsString();
    setParameter (processor, "ampGain", 8.5f);

    struct Case
    {
        const char* typed;
        const char* questionPart;
    };
    const Case cases[] {
        { "Thrash Rhythm", "factory preset" },
        { "thrash rhythm ", "factory preset" },
        { "My Lead", "already have a preset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto file = folder().getChildFile (juce::String (c.typed).trim() + ".vrig");
        const bool existed = file.existsAsFile();

        // Escape at the question goes back to the name, as typed; Escape there saves nothing.
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_EQ (dialogWithKeys(), dialog);
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        dialog->getTextEditor ("name")->setText (c.typed);
        press (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (closed (dialog));
        auto* question = dialogWithKeys();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getTextEditor ("name"), nullptr);
        EXPECT_EQ (buttonTexts (*question), juce::StringArray ({ "Save", "Rename" }));
        EXPECT_TRUE (panel.getPresetBar().questionBeforeSaving (c.typed).contains (c.questionPart));
        press (*question, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (closed (question));
        auto* renaming = dialogWithKeys();
        ASSERT_NE (renaming, nullptr);
        ASSERT_NE (renaming->getTextEditor ("name"), nullptr);
        EXPECT_EQ (renaming->getTextEditorContents ("name"), c.typed);
        press (*renaming, juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_TRUE (closed (renaming));
        EXPECT_EQ (file.existsAsFile(), existed);
        EXPECT_EQ (myLead.loadFileAsString(), savedBefore);

        // Return at the question saves.
        dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_EQ (dialogWithKeys(), dialog);
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        dialog->getTextEditor ("name")->setText (c.typed);
        press (*dialog, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (closed (dialog));
        question = dialogWithKeys();
        ASSERT_NE (question, nullptr);
        press (*question, juce::KeyPress (juce::KeyPress::returnKey));
        ASSERT_TRUE (closed (question));
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (processor.getCurrentPresetName(), juce::String (c.typed).trim());
    }
    EXPECT_NE (myLead.loadFileAsString(), savedBefore); // replaced, as the player said

    // A new name asks nothing.
    EXPECT_EQ (panel.getPresetBar().questionBeforeSaving ("Brand New"), "");
}

TEST_F (OnScreenPresetSave, TheDialogAsksForANameStartingFromTheCurrentOne)
{
    processor.setCurrentProgram (4);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save preset");
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
    EXPECT_EQ (dialog->getTextEditorContents ("name"), processor.getProgramName (4));
    EXPECT_EQ (dialog->getNumButtons(), 2);
    dialog->exitModalState (0);
    EXPECT_TRUE (pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
}

TEST_F (OnScreenPresetSave, SavingListsAndSelectsTheNewPresetAtOnce)
{
    ASSERT_TRUE (answer ("My Lead", juce::KeyPress::returnKey));
    EXPECT_TRUE (folder().getChildFile ("My Lead.vrig").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "My Lead");
    EXPECT_EQ (box.getText(), "My Lead");
    EXPECT_EQ (box.getSelectedId(), MainPanel::firstUserPresetId);
    EXPECT_EQ (note(), "Saved preset \"My Lead\"");
}

TEST_F (OnScreenPresetSave, EscapeSavesNothingAndLeavesTheMenu)
{
    const auto before = menu().size();
    const auto name = processor.getCurrentPresetName();
    ASSERT_TRUE (answer ("Never", juce::KeyPress::escapeKey));
    EXPECT_FALSE (folder().exists());
    EXPECT_EQ (menu().size(), before);
    EXPECT_EQ (processor.getCurrentPresetName(), name);
    EXPECT_EQ (note(), "");
}

TEST_F (OnScreenPresetSave, AnUnusableNameOrFolderSaysTheSaveFailed)
{
    const auto name = processor.getCurrentPresetName();
    ASSERT_TRUE (answer ("  ", juce::KeyPress::returnKey));
    EXPECT_EQ (note(), "Could not save the preset");

    // A file where the presets folder should be: no folder can be made there.
    ASSERT_TRUE (folder().getParentDirectory().createDirectory());
    ASSERT_TRUE (folder().replaceWithText ("in the way"));
    panel.getFileNote().dismiss();
    ASSERT_TRUE (answer ("My Lead", juce::KeyPress::returnKey));
    EXPECT_EQ (note(), "Could not save the preset");
    EXPECT_EQ (processor.getCurrentPresetName(), name);
    EXPECT_TRUE (userEntries().empty());
}

TEST_F (OnScreenPresetSave, TheMenuListsPresetsSavedElsewhereEachTimeItOpens)
{
    ASSERT_TRUE (userEntries().empty());
    RigmontProcessor otherInstance;
    ASSERT_TRUE (otherInstance.saveUserPreset ("From Elsewhere"));

    box.showPopup();
    EXPECT_TRUE (pumpUntil ([this] { return box.isPopupActive(); }));
    const auto entries = userEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].text, "From Elsewhere");
    EXPECT_EQ (box.getText(), processor.getCurrentPresetName()); // the box still shows the current preset

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([this] { return ! box.isPopupActive(); }));

    // Gone since: gone from the next menu.
    RigmontProcessor::presetsFolder().getChildFile ("From Elsewhere.vrig").deleteFile();
    box.showPopup();
    EXPECT_TRUE (userEntries().empty());
    juce::PopupMenu::dismissAllActiveMenus();
    pumpUntil ([this] { return ! box.isPopupActive(); });
}
