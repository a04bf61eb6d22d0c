#include "editor/PresetBar.h"

#include "editor/ChooserFolders.h"
#include "shell/FactoryPresets.h"
#include "shell/PresetMenuOrder.h"
#include "shell/RigmontProcessor.h"
#include "shell/UserPresets.h"

#include <algorithm>

namespace vrig
{
namespace
{
constexpr int saveWidth = 56, stepWidth = 22, gap = 6, stepGap = 4;
const juce::String edited (" *");

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

bool isFactoryPresetName (const juce::String& name)
{
    for (const auto& preset : factoryPresets())
        if (name.trim().equalsIgnoreCase (juce::String (preset.name)))
            return true;
    return false;
}

// The start of what to ask before another preset of the player's is replaced.
juce::String alreadyHave (const juce::File& existing)
{
    return "You already have a preset named " + quoted (readPresetName (existing)) + ". ";
}

// What to ask before a user preset takes a factory preset's name, however it
// comes to (saved, renamed): both are listed, but a script that names the
// preset gets the factory one. `asking` is the question's middle ("Save
// yours under the same name?").
juce::String factoryNameQuestion (const juce::String& name, const juce::String& asking)
{
    return "\"" + name.trim() + "\" is the name of a factory preset. " + asking
        + " Both will be listed, and the factory preset stays as it is.";
}
} // namespace

PresetBar::PresetBar (RigmontProcessor& p) : processor (p)
{
    setComponentID ("PresetBar");
    box.setComponentID ("presetBox");
    box.setTitle ("Preset");
    box.setTooltip ("Factory and user presets");
    saveButton.setComponentID ("SAVE");
    saveButton.setTooltip ("Save the current settings as a user preset");

    box.onChange = [this] { presetChosen(); };
    box.onMenuOpening = [this] { rebuildMenu(); };
    box.onArrowStep = [this] (int direction) { step (direction); };
    saveButton.onClick = [this] { askForName (processor.getCurrentPresetName()); };
    previousButton.setComponentID ("previousPreset");
    previousButton.setTitle ("Previous preset");
    previousButton.setTooltip ("The previous preset of the menu");
    previousButton.onClick = [this] { step (-1); };
    nextButton.setComponentID ("nextPreset");
    nextButton.setTitle ("Next preset");
    nextButton.setTooltip ("The next preset of the menu");
    nextButton.onClick = [this] { step (1); };
    showFolder = [] (const juce::File& folder) {
        folder.createDirectory();
        folder.startAsProcess();
    };
    // Tab reaches them as they stand: previous, the selector, next, SAVE.
    int order = 1;
    for (auto* c : std::initializer_list<juce::Component*> { &previousButton, &box, &nextButton, &saveButton })
    {
        addAndMakeVisible (c);
        c->setExplicitFocusOrder (order++);
    }

    rebuildMenu();
}

// A dialog still open when the bar goes (the host closed the editor) goes
// with it: left alone it would stay on screen, modal, answering to nothing,
// and outlive the plug-in's code once the host unloads the library.
PresetBar::~PresetBar()
{
    for (auto& dialog : dialogs)
        dialog.deleteAndZero();
}

void PresetBar::resized()
{
    auto area = getLocalBounds();
    saveButton.setBounds (area.removeFromRight (saveWidth));
    area.removeFromRight (gap);
    previousButton.setBounds (area.removeFromLeft (stepWidth));
    area.removeFromLeft (stepGap);
    nextButton.setBounds (area.removeFromRight (stepWidth));
    area.removeFromRight (stepGap);
    box.setBounds (area);
}

//==============================================================================
void PresetBar::rebuildMenu()
{
    box.clear (juce::dontSendNotification);

    juce::String lastCategory;
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const juce::String category (presets[i].category);
        if (category != lastCategory)
        {
            if (category.isNotEmpty())
                box.addSectionHeading (category);
            lastCategory = category;
        }
        box.addItem (juce::String (presets[i].name), (int) i + 1);
    }

    // In name order: the order program changes and the step buttons follow.
    userPresetCount = 0;
    const auto users = listUserPresets();
    if (! users.empty())
    {
        box.addSectionHeading ("User presets");
        for (const auto& user : users)
        {
            if (userPresetCount >= maxUserPresets)
                break;
            userPresetFiles[(size_t) userPresetCount] = user.file;
            if (user.name.isNotEmpty())
                box.addItem (user.name, firstUserPresetId + userPresetCount);
            ++userPresetCount;
        }
    }

    // What acts on the presets, apart from them.
    box.addSeparator();
    const auto& loaded = processor.getCurrentPresetFile();
    const bool fromFile = loaded.existsAsFile();
    const auto name = processor.getCurrentPresetName();
    box.addItem (fromFile ? "Rename " + quoted (name) + "..." : "Rename (a user preset loaded)", renameEntry);
    box.addItem (fromFile ? "Delete " + quoted (name) + "..." : "Delete (a user preset loaded)", deleteEntry);
    box.setItemEnabled (renameEntry, fromFile);
    box.setItemEnabled (deleteEntry, fromFile);
    box.addItem ("Import a preset file...", importEntry);
    box.addItem ("Export to a preset file...", exportEntry);
    box.addItem ("Show the presets folder", showFolderEntry);

    showPresetName();
}

void PresetBar::refresh()
{
    // Compared with the name last shown, not with the box's text: a choice
    // whose change message is still on its way must not be undone here.
    if ((processor.getCurrentPresetName() != shownPresetName || processor.getCurrentPresetFile() != shownPresetFile
         || processor.isPresetEdited() != shownEdited)
        && ! box.isPopupActive())
        showPresetName();
}

void PresetBar::showPresetName()
{
    shownPresetName = processor.getCurrentPresetName();
    shownPresetFile = processor.getCurrentPresetFile();
    shownEdited = processor.isPresetEdited();
    // The entry is ticked only while it reads as the name shown, and not once
    // the rig is edited: choosing it then loads it again as it was.
    const int entry = currentPresetEntry();
    if (! shownEdited && entry > 0 && box.getItemText (box.indexOfItemId (entry)) == shownPresetName)
        box.setSelectedId (entry, juce::dontSendNotification);
    else
        box.setText (shownPresetName + (shownEdited ? edited : juce::String()), juce::dontSendNotification);
}

int PresetBar::currentPresetEntry() const
{
    if (const auto& file = processor.getCurrentPresetFile(); file != juce::File())
    {
        for (int k = 0; k < userPresetCount; ++k)
            if (userPresetFiles[(size_t) k] == file)
                return firstUserPresetId + k;
        return 0;
    }
    const int program = processor.getCurrentProgram();
    return program >= 0 && processor.getProgramName (program) == shownPresetName ? program + 1 : 0;
}

juce::String PresetBar::menuLabel (const juce::File& file) { return readPresetName (file); }

void PresetBar::presetChosen()
{
    const int id = box.getSelectedId();
    if (id <= 0)
        return;
    auto& history = processor.getEditHistory();
    if (id >= renameEntry && id <= showFolderEntry)
        act (id);
    else if (id < firstUserPresetId)
        history.record ("Load Preset " + quoted (processor.getProgramName (id - 1)),
                        [&] { processor.setCurrentProgram (id - 1); });
    else if (const int k = id - firstUserPresetId; k < userPresetCount)
    {
        // The file may have gone or been damaged since the menu was built; the
        // rig stays as it was, and the user is told why nothing happened.
        const auto& file = userPresetFiles[(size_t) k];
        juce::String problem;
        bool loaded = false;
        history.record ("Load Preset " + quoted (menuLabel (file)),
                        [&] { loaded = processor.loadUserPreset (file, &problem); });
        if (! loaded)
            tell (box, "Could not load preset \"" + menuLabel (file) + "\": it " + problem);
    }
    // A preset may store another name than its entry's.
    showPresetName();
}

void PresetBar::tell (juce::Component& about, const juce::String& message)
{
    if (onMessage != nullptr)
        onMessage (about, message);
}

//==============================================================================
void PresetBar::showDialog (juce::AlertWindow* window, std::function<void (int)> answered)
{
    dialogs.erase (std::remove_if (dialogs.begin(), dialogs.end(), [] (const auto& d) { return d == nullptr; }),
                   dialogs.end());
    dialogs.emplace_back (window);
    // Shown modally without blocking; `answered` runs with the button's
    // result only while the bar that asked still exists.
    const juce::Component::SafePointer<PresetBar> alive (this);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([alive, answered] (int result) {
                                 if (alive != nullptr)
                                     answered (result);
                             }),
                             true);
}

void PresetBar::askForName (const juce::String& name)
{
    askForText ("Save preset", "Name for the new preset:", name, "Save", [this] (const juce::String& typed) {
        if (const auto question = questionBeforeSaving (typed); question.isNotEmpty())
            confirmThenSave (typed, question);
        else
            save (typed);
    });
}

void PresetBar::askForText (const juce::String& title, const juce::String& message, const juce::String& text,
                            const juce::String& buttonText, std::function<void (const juce::String&)> answered)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", {}, {}, false);
    window->addButton (buttonText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Filled without a change message: the field's text value would announce
    // the change later, and that late notice puts this text back over
    // whatever the player has typed by the time it is delivered.
    auto* field = window->getTextEditor ("name");
    field->setText (text, false);
    // The name field comes first in the dialog's focus order (the buttons
    // would otherwise), so typing replaces the name and Return takes it,
    // however late the window system hands the dialog its focus.
    field->setExplicitFocusOrder (1);

    const juce::Component::SafePointer<juce::AlertWindow> shown (window);
    showDialog (window, [shown, answered] (int result) {
        if (result == 1 && shown != nullptr)
            answered (shown->getTextEditorContents ("name"));
    });
    field->grabKeyboardFocus();
}

juce::String PresetBar::questionBeforeSaving (const juce::String& name) const
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return {};
    if (isFactoryPresetName (trimmed))
        return factoryNameQuestion (trimmed, "Save yours under the same name?");
    if (const auto existing = findUserPreset (trimmed); existing != juce::File())
        return alreadyHave (existing) + "Replace it with the current settings?";
    return {};
}

void PresetBar::confirmThenSave (const juce::String& name, const juce::String& question)
{
    auto* window = new juce::AlertWindow ("Save preset", question, juce::MessageBoxIconType::NoIcon);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Rename", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Renaming goes back to the name dialog with the name as typed.
    showDialog (window, [this, name] (int result) {
        if (result == 1)
            save (name);
        else
            askForName (name);
    });
}

void PresetBar::save (const juce::String& name)
{
    if (processor.saveUserPreset (name))
    {
        processor.stateEditedInEditor();
        tell (saveButton, "Saved preset \"" + name.trim() + "\"");
    }
    else
        tell (saveButton, "Could not save the preset");
    // Whatever the outcome, so a new file is listed at once and the box
    // shows the new name.
    rebuildMenu();
}

//==============================================================================
void PresetBar::step (int direction)
{
    const auto presets = presetsInMenuOrder();
    const int count = (int) presets.size(), start = processor.currentMenuIndex (presets);
    // A preset that will not load (its file damaged or gone) is passed over
    // for the next one, round the menu once, so a bad file never keeps the
    // player where they are. A failed load changes nothing, so it records
    // no undo step either.
    juce::String firstProblem;
    int skipped = 0;
    for (int index = start, tried = 0; tried < count; ++tried)
    {
        index = steppedMenuIndex (index, direction, count);
        if (index < 0 || index == start)
            break;
        const auto& preset = presets[(size_t) index];
        juce::String problem;
        bool loaded = false;
        processor.getEditHistory().record ("Load Preset " + quoted (preset.name),
                                           [&] { loaded = processor.selectMenuPreset (preset, &problem); });
        if (loaded)
        {
            if (skipped > 0)
                tell (box,
                      firstProblem + (skipped > 1 ? " (and " + juce::String (skipped - 1) + " more)" : "")
                          + "; stepped on to " + quoted (preset.name));
            skipped = 0;
            break;
        }
        if (skipped++ == 0)
            firstProblem =
                "Could not load preset " + quoted (preset.name) + (problem.isNotEmpty() ? ": it " + problem : "");
    }
    if (skipped > 0)
        tell (box, firstProblem);
    showPresetName();
}

void PresetBar::act (int action)
{
    switch (action)
    {
        case renameEntry: askToRename(); break;
        case deleteEntry: askToDelete(); break;
        case importEntry: openChooser (false); break;
        case exportEntry: openChooser (true); break;
        case showFolderEntry:
            if (showFolder != nullptr)
                showFolder (RigmontProcessor::presetsFolder());
            break;
        default: break;
    }
}

void PresetBar::confirm (const juce::String& title, const juce::String& question, const juce::String& yesText,
                         std::function<void()> yes)
{
    auto* window = new juce::AlertWindow (title, question, juce::MessageBoxIconType::QuestionIcon);
    window->addButton (yesText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (window, [yes] (int result) {
        if (result == 1)
            yes();
    });
}

void PresetBar::askToRename()
{
    askForText ("Rename preset", "New name for " + quoted (processor.getCurrentPresetName()) + ":",
                processor.getCurrentPresetName(), "Rename", [this] (const juce::String& typed) {
                    if (const auto question = questionBeforeRenaming (typed); question.isNotEmpty())
                        confirm ("Rename preset", question, "Rename", [this, typed] { rename (typed, false); });
                    else
                        rename (typed, false);
                });
}

juce::String PresetBar::questionBeforeRenaming (const juce::String& name) const
{
    // As a save does, it asks before taking a factory preset's name (one the
    // preset has already, in any letters, it keeps without asking).
    if (isFactoryPresetName (name) && ! name.trim().equalsIgnoreCase (processor.getCurrentPresetName().trim()))
        return factoryNameQuestion (name, "Rename yours to it?");
    return {};
}

void PresetBar::rename (const juce::String& newName, bool replaceExisting)
{
    const auto file = processor.getCurrentPresetFile();
    const auto oldName = processor.getCurrentPresetName();
    const auto result = processor.renameUserPreset (file, newName, replaceExisting);
    if (result.existing != juce::File() && ! replaceExisting)
    {
        confirm ("Replace preset",
                 alreadyHave (result.existing)
                     + "Replace it with this one? The one replaced goes to the trash where there is one.",
                 "Replace", [this, newName] { rename (newName, true); });
        return;
    }
    tell (box,
          result.done() ? "Renamed " + quoted (oldName) + " to " + quoted (newName.trim())
                        : "Could not rename the preset: " + result.error);
    rebuildMenu();
}

void PresetBar::askToDelete()
{
    const auto name = processor.getCurrentPresetName();
    confirm ("Delete preset", "Delete the preset " + quoted (name) + "? Its file goes to the trash.", "Delete",
             [this] { deleteLoaded (false); });
}

void PresetBar::deleteLoaded (bool withoutTrash)
{
    const auto file = processor.getCurrentPresetFile();
    const auto name = processor.getCurrentPresetName();
    switch (processor.deleteUserPreset (file, withoutTrash))
    {
        case PresetDeletion::movedToTrash: tell (box, "Moved the preset " + quoted (name) + " to the trash"); break;
        case PresetDeletion::deleted: tell (box, "Deleted the preset " + quoted (name)); break;
        case PresetDeletion::noTrash:
            confirm ("Delete preset for good",
                     "This system has no trash to move " + quoted (name)
                         + " to. Delete it for good? It cannot be brought back.",
                     "Delete for good", [this] { deleteLoaded (true); });
            return;
        case PresetDeletion::failed: tell (box, "Could not delete the preset " + quoted (name)); break;
    }
    rebuildMenu();
}

void PresetBar::openChooser (bool saving)
{
    // Preset files come from and go to where the last one did (not the
    // presets folder, which the menu lists already).
    auto& folders = ChooserFolders::shared();
    const auto folder = folders.startFolder (ChooserFolders::presetFiles, {});
    const auto start =
        saving ? folder.getChildFile (presetFileName (processor.getCurrentPresetName()) + ".vrig") : folder;
    chooser = std::make_unique<juce::FileChooser> (saving ? "Export preset" : "Import preset", start, "*.vrig", true);
    const juce::Component::SafePointer<PresetBar> bar (this);
    const auto modes = juce::FileBrowserComponent::canSelectFiles
        | (saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                  : juce::FileBrowserComponent::openMode);
    chooser->launchAsync (modes, [bar, saving] (const juce::FileChooser& fc) {
        const auto file = fc.getResult();
        if (bar == nullptr || file == juce::File())
            return;
        ChooserFolders::shared().remember (ChooserFolders::presetFiles, file);
        if (saving)
            bar->askToExport (file);
        else
            bar->askToImport (file);
    });
}

void PresetBar::askToImport (const juce::File& source)
{
    if (const auto name = readPresetName (source); isFactoryPresetName (name))
        confirm ("Import preset", factoryNameQuestion (name, "Import yours under the same name?"), "Import",
                 [this, source] { importFile (source, false); });
    else
        importFile (source, false);
}

void PresetBar::importFile (const juce::File& source, bool replaceExisting)
{
    const auto result = processor.importUserPreset (source, replaceExisting);
    if (result.existing != juce::File() && ! replaceExisting)
    {
        confirm ("Replace preset", alreadyHave (result.existing) + "Replace it with the imported one?", "Replace",
                 [this, source] { importFile (source, true); });
        return;
    }
    tell (box,
          result.done() ? "Imported the preset " + quoted (readPresetName (result.file))
                        : "Could not import: " + result.error);
    rebuildMenu();
}

void PresetBar::askToExport (const juce::File& target)
{
    // The chooser asked about replacing the file it named; the file written
    // may be another (".vrig" added), which must not go without a question.
    const auto file = presetExportFile (target);
    if (file != target && file.exists())
        confirm ("Export preset", quoted (file.getFileName()) + " already exists. Replace it?", "Replace",
                 [this, target] { exportTo (target); });
    else
        exportTo (target);
}

void PresetBar::exportTo (const juce::File& target)
{
    if (const auto problem = processor.exportPreset (target); problem.isNotEmpty())
        tell (box, problem);
    else
        tell (box,
              "Exported " + quoted (processor.getCurrentPresetName()) + " to "
                  + presetExportFile (target).getFileName());
}

} // namespace vrig
