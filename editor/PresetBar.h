#pragma once
// The preset bar in the header: the selector listing the factory presets and
// the user's preset files, and SAVE, which asks for a name and saves the rig
// as a user preset. It asks before a saved preset would stand beside a
// factory preset of the same name or replace one of the user's own.
#include "editor/Palette.h"
#include "editor/PillButton.h"
#include "editor/PresetBox.h"

#include <array>
#include <functional>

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

    PresetBox& getBox() noexcept { return box; }
    PillButton& getSaveButton() noexcept { return saveButton; }

    void resized() override;

private:
    void presetChosen();
    void showPresetName();
    // The entry of the current preset: the user file it came from, or the
    // factory program it still is; 0 when neither is listed.
    int currentPresetEntry() const;
    void confirmThenSave (const juce::String& name, const juce::String& question);
    void save (const juce::String& name);
    void tell (juce::Component& about, const juce::String& message);

    RigmontProcessor& processor;
    PresetBox box;
    PillButton saveButton { "SAVE", Palette::teal };
    std::array<juce::File, maxUserPresets> userPresetFiles;
    int userPresetCount = 0;
    juce::String shownPresetName;
    juce::File shownPresetFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};

} // namespace vrig
