#pragma once
// The AMP page's capture row: "LOAD CAPTURE" opens a file chooser for a
// neural capture (.nam), "<" and ">" step through the captures of the
// loaded one's folder, or the last one's when none is loaded (sorted by
// name, wrapping), "X" goes back to the amp model, and beside them the
// capture's name over its size and rate. A restored capture that could not
// be loaded shows dimmed as missing, and the load button offers to locate it.
#include "editor/Palette.h"
#include "editor/PillButton.h"
#include "shell/CaptureSlot.h"
#include "shell/UnavailableFile.h"

#include <functional>
#include <memory>

namespace vrig
{

class RigmontProcessor;

class CaptureLoader : public juce::Component
{
public:
    explicit CaptureLoader (RigmontProcessor& processor);
    ~CaptureLoader() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Receives the result text of every load.
    std::function<void (const juce::String&)> onMessage;

    // Follows the processor's capture: the shown texts and which buttons show.
    void refresh();

    // What the chooser delivers: an empty path means the user cancelled.
    void loadChosenFile (const juce::File& file);
    // The folder a chooser for a new file opens in (ChooserFolders.h).
    juce::File getChooserStartFolder() const;
    // Loads the capture before (-1) or after (+1) the loaded one in its
    // folder, or with none loaded the last one's, going on past files that
    // will not load (and saying so) until one does.
    void step (int direction);

    // The capture files of a folder, sorted by name as the player sees them.
    static juce::Array<juce::File> capturesBeside (const juce::File& capture);
    // The one `direction` steps from `current` among `files`, wrapping; a
    // current file no longer among them steps from where its name would sort.
    static juce::File neighbour (const juce::Array<juce::File>& files, const juce::File& current, int direction);

    juce::String getNameText() const;
    juce::String getDetailText() const { return shownDetail; }
    // The capture shown plays in several sizes, so Capture Size acts on it.
    bool showsSizes() const noexcept { return shownSizes.hasSizes(); }
    PillButton& getLoadButton() noexcept { return loadButton; }
    PillButton& getRemoveButton() noexcept { return removeButton; }
    PillButton& getPreviousButton() noexcept { return previousButton; }
    PillButton& getNextButton() noexcept { return nextButton; }
    // Where a chooser opened now would start, and its title.
    juce::File getChooserStart() const;
    juce::String getChooserTitle() const;

private:
    void showLoadAction();
    void openChooser();
    void load (const juce::File& file);
    // Passes the message on and shows what the processor now holds.
    void report (const juce::String& message);
    // The detail line: the capture's description, at the size that plays.
    juce::String sizedDescription() const;
    void showDetail();

    RigmontProcessor& processor;
    PillButton previousButton { "<", Palette::amber };
    PillButton loadButton { "LOAD CAPTURE", Palette::amber };
    PillButton nextButton { ">", Palette::amber };
    PillButton removeButton { "X", Palette::red };
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String shownPath, shownName, shownDetail;
    CaptureInfo shownSizes; // the sizes of the capture shown, nothing else
    juce::String shownDescription;
    const std::atomic<float>* sizeValue = nullptr;
    UnavailableFile shownUnavailable; // only while no capture is loaded

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureLoader)
};

} // namespace vrig
