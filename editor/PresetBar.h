#pragma once
// The preset bar in the header: the selector listing the factory presets and
// the user's preset files (marked " *" once the rig is edited), the previous
// and next buttons beside it, and SAVE, which asks for a name and saves the
// rig as a user preset. It asks before a saved preset would stand beside a
// factory preset of the same name or replace one of the user's own. The
// selector's menu also renames and deletes the user preset loaded, imports
// and exports preset files and shows the presets folder. Loading a preset is
// an undoable step.
#include "editor/Palette.h"
#include "editor/PillButton.h"
#include "editor/PresetBox.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vrig
{

class RigmontProcessor;

class PresetBar : public juce::Component
{
public:
    explicit PresetBar (RigmontProcessor& processor);
    ~PresetBar() override;

    // What became of a save or of a chosen preset, for the player to read,
    // and the control it is about (SAVE or the selector).
    std::function<void (juce::Component& about, const juce::String& message)> onMessage;

    // Lists the factory presets and the user preset files as they are now,
    // and shows the current preset, its entry ticked.
    void rebuildMenu();
    // Follows the processor's preset (the editor's tick), unless the menu is open.
    void refresh();

    // Opens the name dialog, the name field holding `name` and the keys.
    void askForName (const juce::String& name);
    // What saving under a name must ask first: a text for the question, or
    // empty when the name is free.
    juce::String questionBeforeSaving (const juce::String& name) const;

    // The menu text of a user preset file: the name stored in it, else its
    // file name without the extension.
    static juce::String menuLabel (const juce::File& file);
    static constexpr int firstUserPresetId = 1000;
    static constexpr int maxUserPresets = 256;
    int getUserPresetCount() const noexcept { return userPresetCount; }

    // The menu's entries that act rather than load, below the presets.
    enum MenuAction
    {
        renameEntry = 901,
        deleteEntry,
        importEntry,
        exportEntry,
        showFolderEntry
    };
    // Steps through the menu's presets, wrapping: -1 back, +1 on.
    void step (int direction);

    // The menu actions' dialogs and their answers, reachable without a window.
    void askToRename();
    // What renaming the preset loaded to a name must ask first (a factory
    // preset's name), or empty; a name another user preset has is asked
    // about when the rename meets it.
    juce::String questionBeforeRenaming (const juce::String& name) const;
    void rename (const juce::String& newName, bool replaceExisting);
    void askToDelete();
    void deleteLoaded (bool withoutTrash);
    // What the import chooser's answer does: asks before the preset takes a
    // factory preset's name, as a save does, then imports.
    void askToImport (const juce::File& source);
    void importFile (const juce::File& source, bool replaceExisting);
    // What the export chooser's answer does: asks before replacing a file
    // the chooser did not ask about, then exports.
    void askToExport (const juce::File& target);
    void exportTo (const juce::File& target);
    // How the presets folder is shown (the file manager), replaceable by tests.
    std::function<void (const juce::File& folder)> showFolder;

    PresetBox& getBox() noexcept { return box; }
    PillButton& getSaveButton() noexcept { return saveButton; }
    PillButton& getPreviousButton() noexcept { return previousButton; }
    PillButton& getNextButton() noexcept { return nextButton; }

    void resized() override;

private:
    void presetChosen();
    void showPresetName();
    // The entry of the current preset: the user file it came from, or the
    // factory program it still is; 0 when neither is listed.
    int currentPresetEntry() const;
    void confirmThenSave (const juce::String& name, const juce::String& question);
    // Asks for a name in a dialog whose field has the keys; `answered` runs
    // with the text typed when the player takes it.
    void askForText (const juce::String& title, const juce::String& message, const juce::String& text,
                     const juce::String& buttonText, std::function<void (const juce::String&)> answered);
    void save (const juce::String& name);
    void tell (juce::Component& about, const juce::String& message);
    void act (int action);
    void openChooser (bool saving);
    // Asks a question with two answers; `yes` runs for the first.
    void confirm (const juce::String& title, const juce::String& question, const juce::String& yesText,
                  std::function<void()> yes);
    // Shows a dialog the bar owns until it is answered; `answered` runs with
    // the button's result.
    void showDialog (juce::AlertWindow* window, std::function<void (int)> answered);

    RigmontProcessor& processor;
    PresetBox box;
    PillButton saveButton { "SAVE", Palette::teal };
    PillButton previousButton { "<", Palette::teal };
    PillButton nextButton { ">", Palette::teal };
    std::unique_ptr<juce::FileChooser> chooser;
    std::vector<juce::Component::SafePointer<juce::AlertWindow>> dialogs; // open ones; closed ones read null
    std::array<juce::File, maxUserPresets> userPresetFiles;
    int userPresetCount = 0;
    juce::String shownPresetName;
    juce::File shownPresetFile;
    bool shownEdited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace vrig
