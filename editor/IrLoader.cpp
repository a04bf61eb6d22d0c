/*
 * Keeps one microphone slot's buttons and name strip in step with the processor, which owns the
 * impulse itself. Loading and removing are recorded in the edit history, then refresh() copies the
 * slot's name and unavailable file into shownName and shownUnavailable. The strip's text and
 * colour, the load button's wording and the chooser's title are all derived from those two copies.
 */
#include "editor/IrLoader.h"

#include "editor/ChooserFolders.h"
#include "editor/UnavailableFileText.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
constexpr int buttonHeight = 22, removeWidth = 24, buttonGap = 4, nameTop = 24;
const char* const emptyText = "no IR file loaded";
} // namespace

IrLoader::IrLoader (RigmontProcessor& p, int slotIndex) : processor (p), slot (slotIndex)
{
    const juce::String mic = slot == 0 ? "mic A" : "mic B";
    setComponentID ("IrLoader");
    setTitle ("Impulse response for " + mic);

    removeButton.setTooltip ("Remove the impulse response file and go back to the built-in cabinet");
    // Screen readers hear what the buttons do, not "LOAD IR" and "X".
    loadButton.setTitle ("Load impulse response for " + mic);
    removeButton.setTitle ("Remove impulse response from " + mic);

    loadButton.onClick = [this] { openChooser(); };
    removeButton.onClick = [this] { removeFile(); };
    addAndMakeVisible (loadButton);
    addAndMakeVisible (removeButton);
    // Needed besides refresh(), which acts only on a difference: an empty slot equals the initial
    // empty members, so the description and the load button's wording would otherwise stay unset.
    setDescription (getNameText());
    showLoadAction();
    refresh();
}

IrLoader::~IrLoader() = default;

void IrLoader::resized()
{
    const int w = getWidth(), h = getHeight();
    // The remove button gets its width first. At 150 pixels it sits at 126 and the load button is
    // 122 wide; at 24 or less it takes everything and the load button shrinks to zero without
    // going negative.
    const int side = juce::jmin (w, removeWidth);
    const int height = juce::jmin (h, buttonHeight);
    removeButton.setBounds (w - side, 0, side, height);
    const int rest = w - side;
    loadButton.setBounds (0, 0, rest - juce::jmin (rest, buttonGap), height);
}

juce::String IrLoader::getNameText() const
{
    // A loaded file's name wins over an unavailable one, which in turn wins over the empty text.
    if (shownName.isNotEmpty())
        return shownName;
    return shownUnavailable.isSet() ? unavailableLabel (shownUnavailable) : juce::String (emptyText);
}

juce::Colour IrLoader::getNameColour() const { return shownName.isNotEmpty() ? Palette::cream : Palette::dimText; }

void IrLoader::showLoadAction()
{
    showLoadOrLocate (
        loadButton, shownUnavailable, "LOAD IR",
        "Load an impulse response file (WAV, AIFF or FLAC) for this mic slot. Any sample rate; it is resampled",
        "LOCATE IR");
}

void IrLoader::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (10.5f));
    g.setColour (getNameColour());
    g.drawFittedText (getNameText(), 0, nameTop, getWidth(), juce::jmax (0, getHeight() - nameTop),
                      juce::Justification::centred, 1);
}

void IrLoader::refresh()
{
    const auto name = processor.getImpulseName (slot);
    const auto unavailable = processor.getUnavailableImpulse (slot);
    if (name != shownName || unavailable.path != shownUnavailable.path || unavailable.found != shownUnavailable.found)
    {
        shownName = name;
        shownUnavailable = unavailable;
        setDescription (getNameText());
        showLoadAction();
        repaint();
    }
    // Outside the comparison so that the first call also hides the button, which the constructor
    // made visible. It stays available for an unavailable file, so the player can drop that
    // reference as well.
    removeButton.setVisible (name.isNotEmpty() || unavailable.isSet());
}

juce::File IrLoader::getChooserStartFolder() const
{
    return ChooserFolders::shared().startFolder (ChooserFolders::impulses, processor.getImpulsePath (slot));
}

juce::File IrLoader::getChooserStart() const { return chooserStart (shownUnavailable, getChooserStartFolder()); }

juce::String IrLoader::getChooserTitle() const { return chooserTitle (shownUnavailable, "Load impulse response"); }

void IrLoader::openChooser()
{
    // Held as a member because launchAsync() returns at once and the chooser has to outlive this
    // call. Opening again replaces the previous one.
    chooser =
        std::make_unique<juce::FileChooser> (getChooserTitle(), getChooserStart(), "*.wav;*.aif;*.aiff;*.flac", true);
    // The chooser dies with the loader, but the result comes later through
    // the message loop: it reaches the loader only while the loader is alive.
    juce::Component::SafePointer<IrLoader> loader (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [loader] (const juce::FileChooser& fc) {
                              if (loader != nullptr)
                                  loader->loadChosenFile (fc.getResult());
                          });
}

void IrLoader::loadChosenFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    // The folder is remembered before the load is tried, so a file that is refused still sets
    // where the next chooser starts.
    ChooserFolders::shared().remember (ChooserFolders::impulses, file);
    juce::String error;
    // The action fills error by reference and the lines below read it, so this relies on record()
    // running the action before it returns.
    processor.getEditHistory().record ("Load IR (" + micName() + ")",
                                       [&] { error = processor.loadImpulseFile (slot, file); });
    if (onMessage)
        onMessage (error.isNotEmpty() ? error : "Loaded impulse response \"" + file.getFileName() + "\"");
    // Runs after a failed load too, so the strip shows whatever the processor now reports for the
    // slot rather than the file that was chosen.
    refresh();
}

void IrLoader::removeFile()
{
    processor.getEditHistory().record ("Remove IR (" + micName() + ")", [this] { processor.clearImpulseSlot (slot); });
    refresh();
}

} // namespace vrig
