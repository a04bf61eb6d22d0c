#include "editor/PresetBar.h"

#include "shell/FactoryPresets.h"
#include "shell/RigmontProcessor.h"
#include "shell/UserPresets.h"

namespace vrig
{
namespace
{
constexpr int saveWidth = 56, gap = 6;

bool isFactoryPresetName (const juce::String& name)
{
    for (const auto& preset : factoryPresets())
        if (name.trim().equalsIgnoreCase (juce::String (preset.name)))
            return true;
    return false;
}

// Shows a dialog modally without blocking; `answered` runs with the button's
// result while the component that asked still exists.
void showDialog (juce::AlertWindow* window, juce::Component& asker, std::function<void (int)> answered)
{
    juce::Component::SafePointer<juce::Component> alive (&asker);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([alive, answered] (int result) {
                                 if (alive != nullptr)
                                     answered (result);
                             }),
                             true);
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
    saveButton.onClick = [this] { askForName (processor.getCurrentPresetName()); };
    addAndMakeVisible (box);
    addAndMakeVisible (saveButton);
    // Tab reaches the selector, then SAVE.
    box.setExplicitFocusOrder (1);
    saveButton.setExplicitFocusOrder (2);

    rebuildMenu();
}

PresetBar::~PresetBar() = default;

void PresetBar::resized()
{
    auto area = getLocalBounds();
    saveButton.setBounds (area.removeFromRight (saveWidth));
    area.removeFromRight (gap);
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

    userPresetCount = 0;
    auto files = RigmontProcessor::presetsFolder().findChildFiles (juce::File::findFiles, false, "*.vrig");
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0;
    });
    if (! files.isEmpty())
    {
        box.addSectionHeading ("User presets");
        for (const auto& file : files)
        {
            if (userPresetCount >= maxUserPresets)
                break;
            userPresetFiles[(size_t) userPresetCount] = file;
            if (const auto label = menuLabel (file); label.isNotEmpty())
                box.addItem (label, firstUserPresetId + userPresetCount);
            ++userPresetCount;
        }
    }

    showPresetName();
}

void PresetBar::refresh()
{
    // Compared with the name last shown, not with the box's text: a choice
    // whose change message is still on its way must not be undone here.
    if ((processor.getCurrentPresetName() != shownPresetName || processor.getCurrentPresetFile() != shownPresetFile)
        && ! box.isPopupActive())
        showPresetName();
}

void PresetBar::showPresetName()
{
    shownPresetName = processor.getCurrentPresetName();
    shownPresetFile = processor.getCurrentPresetFile();
    // The entry is ticked only while it reads as the name shown.
    const int entry = currentPresetEntry();
    if (entry > 0 && box.getItemText (box.indexOfItemId (entry)) == shownPresetName)
        box.setSelectedId (entry, juce::dontSendNotification);
    else
        box.setText (shownPresetName, juce::dontSendNotification);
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
    if (id < firstUserPresetId)
    {
        processor.setCurrentProgram (id - 1);
        processor.stateEditedInEditor();
    }
    else if (const int k = id - firstUserPresetId; k < userPresetCount)
    {
        // The file may have gone or been damaged since the menu was built; the
        // rig stays as it was, and the user is told why nothing happened.
        const auto& file = userPresetFiles[(size_t) k];
        if (juce::String problem; processor.loadUserPreset (file, &problem))
            processor.stateEditedInEditor();
        else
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
void PresetBar::askForName (const juce::String& name)
{
    auto* window = new juce::AlertWindow ("Save preset", "Name for the new preset:", juce::MessageBoxIconType::NoIcon);
    window->addTextEditor ("name", name, {}, false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The name field comes first in the dialog's focus order (the buttons
    // would otherwise), so typing replaces the name and Return saves it,
    // however late the window system hands the dialog its focus.
    auto* field = window->getTextEditor ("name");
    field->setExplicitFocusOrder (1);

    showDialog (window, *this, [this, window] (int result) {
        if (result != 1)
            return;
        const auto typed = window->getTextEditorContents ("name");
        if (const auto question = questionBeforeSaving (typed); question.isNotEmpty())
            confirmThenSave (typed, question);
        else
            save (typed);
    });
    field->grabKeyboardFocus();
}

juce::String PresetBar::questionBeforeSaving (const juce::String& name) const
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return {};
    if (isFactoryPresetName (trimmed))
        return "\"" + trimmed
            + "\" is the name of a factory preset. Save yours under the same name? Both will be listed, "
              "and the factory preset stays as it is.";
    if (const auto fileName = presetFileName (trimmed);
        fileName.isNotEmpty() && RigmontProcessor::presetsFolder().getChildFile (fileName + ".vrig").existsAsFile())
        return "You already have a preset named \"" + trimmed + "\". Replace it with the current settings?";
    return {};
}

void PresetBar::confirmThenSave (const juce::String& name, const juce::String& question)
{
    auto* window = new juce::AlertWindow ("Save preset", question, juce::MessageBoxIconType::NoIcon);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Rename", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Renaming goes back to the name dialog with the name as typed.
    showDialog (window, *this, [this, name] (int result) {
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

} // namespace vrig
