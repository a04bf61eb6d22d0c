#pragma once
// Loads and drops the impulse-response file of one microphone slot: a
// "LOAD IR" button that opens a file chooser, an "X" that goes back to the
// built-in cabinet, and the file's name in the strip under them. A restored
// file that could not be loaded shows dimmed as missing, and the button
// offers to locate it.
#include "editor/Palette.h"
#include "editor/PillButton.h"
#include "shell/UnavailableFile.h"

#include <functional>
#include <memory>

namespace vrig
{

class RigmontProcessor;

class IrLoader : public juce::Component
{
public:
    IrLoader (RigmontProcessor& processor, int slot);
    ~IrLoader() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Receives the result text of every load.
    std::function<void (const juce::String&)> onMessage;

    // Follows the processor's slot: the shown name and the "X" button.
    void refresh();

    // What the chooser delivers: an empty path means the user cancelled.
    void loadChosenFile (const juce::File& file);

    // The folder a chooser for a new file opens in (ChooserFolders.h).
    juce::File getChooserStartFolder() const;

    int getSlot() const noexcept { return slot; }
    const juce::String& getShownName() const noexcept { return shownName; }
    // The text and colour of the name strip.
    juce::String getNameText() const;
    juce::Colour getNameColour() const;
    PillButton& getLoadButton() noexcept { return loadButton; }
    PillButton& getRemoveButton() noexcept { return removeButton; }
    // Where a chooser opened now would start, and its title.
    juce::File getChooserStart() const;
    juce::String getChooserTitle() const;

private:
    void showLoadAction();
    void openChooser();
    void removeFile();
    // "Mic A" or "Mic B", for the names of undo steps.
    juce::String micName() const { return slot == 0 ? "Mic A" : "Mic B"; }

    RigmontProcessor& processor;
    int slot;
    PillButton loadButton { "LOAD IR", Palette::teal };
    PillButton removeButton { "X", Palette::red };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String shownName;
    UnavailableFile shownUnavailable; // only while no file is loaded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IrLoader)
};

} // namespace vrig
