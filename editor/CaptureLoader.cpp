/*
 * Shows which capture the processor holds and lets the player change it, as four buttons followed
 * by one or two lines of text. The processor owns the state; the members starting with "shown" are
 * a snapshot that refresh() brings up to date, and painting reads only that snapshot. Stepping and
 * choosing both load through the processor inside an edit-history record and then go through
 * report(), which hands on the message and refreshes. Removing a capture refreshes directly,
 * having no message.
 */
#include "editor/CaptureLoader.h"

#include "editor/ChooserFolders.h"
#include "editor/UnavailableFileText.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
// The four buttons and their gaps take 22 + 2 + 104 + 2 + 22 + 2 + 22 = 176 pixels, so the text
// starts at 184.
constexpr int stepWidth = 22, loadWidth = 104, gap = 2, textGap = 8;
const char* const emptyText = "no capture loaded";

int compareNames (const juce::File& a, const juce::File& b)
{
    // Natural order puts "Amp 2" before "Amp 10" but ignores case. The plain comparison then
    // separates names that differ in case alone, so the sorted order, and with it the stepping
    // order, is always the same.
    const int byName = a.getFileName().compareNatural (b.getFileName());
    return byName != 0 ? byName : a.getFileName().compare (b.getFileName());
}
} // namespace

CaptureLoader::CaptureLoader (RigmontProcessor& p)
    : processor (p), sizeValue (p.getParameterState().getRawParameterValue ("ampCaptureSize"))
{
    setComponentID ("CaptureLoader");
    setTitle ("Neural capture");
    removeButton.setTooltip ("Remove the capture and go back to the amp model");
    previousButton.setTooltip ("The previous capture in this folder");
    nextButton.setTooltip ("The next capture in this folder");
    loadButton.setTitle ("Load capture");
    removeButton.setTitle ("Remove capture");
    previousButton.setTitle ("Previous capture in the folder");
    nextButton.setTitle ("Next capture in the folder");

    loadButton.onClick = [this] { openChooser(); };
    removeButton.onClick = [this] {
        processor.getEditHistory().record ("Remove Capture", [this] { processor.clearCapture(); });
        refresh();
    };
    // A step that loads nothing is no undo step either.
    previousButton.onClick = [this] { processor.getEditHistory().record ("Previous Capture", [this] { step (-1); }); };
    nextButton.onClick = [this] { processor.getEditHistory().record ("Next Capture", [this] { step (1); }); };
    for (auto* b : { &previousButton, &loadButton, &nextButton, &removeButton })
        addAndMakeVisible (*b);
    // Needed before refresh(): with no capture and none unavailable, refresh() finds its empty
    // snapshot already right and leaves the load button's text alone.
    showLoadAction();
    refresh();
}

void CaptureLoader::showLoadAction()
{
    showLoadOrLocate (loadButton, shownUnavailable, "LOAD CAPTURE",
                      "Load a neural capture (.nam) of your own amp or pedal in place of the amp model; it plays at "
                      "its own sample rate",
                      "LOCATE");
}

CaptureLoader::~CaptureLoader() = default;

void CaptureLoader::resized()
{
    const int h = getHeight();
    int x = 0;
    for (auto [button, width] : { std::pair { &previousButton, stepWidth },
                                  { &loadButton, loadWidth },
                                  { &nextButton, stepWidth },
                                  { &removeButton, stepWidth } })
    {
        // A button is cut to the width that is left and gets none once past the edge. In a row 100
        // wide the load button at x = 24 gets 76 pixels, and the next one, at x = 130, gets 0.
        button->setBounds (x, 0, juce::jmax (0, juce::jmin (width, getWidth() - x)), h);
        x += width + gap;
    }
}

juce::String CaptureLoader::getNameText() const
{
    // A loaded capture's name wins over the label of an unavailable file, and the placeholder
    // comes last.
    if (shownName.isNotEmpty())
        return shownName;
    return shownUnavailable.isSet() ? unavailableLabel (shownUnavailable) : juce::String (emptyText);
}

void CaptureLoader::paint (juce::Graphics& g)
{
    // The remove button keeps its bounds while hidden, so the text doesn't shift when it comes and
    // goes.
    const int left = removeButton.getRight() + textGap;
    const int width = juce::jmax (0, getWidth() - left), half = getHeight() / 2;
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.setColour (shownPath.isNotEmpty() ? Palette::cream : Palette::dimText);
    g.drawFittedText (getNameText(), left, 0, width, shownDetail.isNotEmpty() ? half : getHeight(),
                      juce::Justification::centredLeft, 1);
    if (shownDetail.isNotEmpty())
    {
        g.setFont (juce::Font (9.5f));
        g.setColour (Palette::dimText);
        g.drawFittedText (shownDetail, left, half, width, getHeight() - half, juce::Justification::centredLeft, 1);
    }
}

void CaptureLoader::refresh()
{
    const auto path = processor.getCapturePath();
    const auto unavailable = processor.getUnavailableCapture();
    // The full capture information is fetched only when a path or the found flag differs from the
    // snapshot, which keeps repeated calls cheap.
    if (path != shownPath || unavailable.path != shownUnavailable.path || unavailable.found != shownUnavailable.found)
    {
        const auto info = processor.getCaptureInfo();
        shownPath = info.path;
        shownName = info.name;
        shownDescription = info.description;
        shownSizes = {};
        shownSizes.sizeBreakpoints = info.sizeBreakpoints;
        shownSizes.sizeDescriptions = info.sizeDescriptions;
        // An unavailable file is kept only with no capture loaded; its problem then takes the
        // place of the description.
        shownUnavailable = shownPath.isEmpty() ? unavailable : UnavailableFile {};
        if (shownUnavailable.isSet())
            shownDescription = shownUnavailable.found ? shownUnavailable.problem : "not found where it was";
        showDetail();
        showLoadAction();
    }
    else if (shownSizes.hasSizes() && sizedDescription() != shownDetail)
    {
        // Same capture, but the size parameter has moved to where another size's description
        // applies. Comparing the texts first avoids a repaint on every call.
        showDetail();
    }
    const bool loaded = shownPath.isNotEmpty();
    removeButton.setVisible (loaded || shownUnavailable.isSet());
    // With nothing loaded the steps go through the folder of the last
    // capture, so the player picks up where they were.
    const bool canStep = loaded || processor.getLastCapturePath().isNotEmpty();
    previousButton.setEnabled (canStep);
    nextButton.setEnabled (canStep);
}

juce::String CaptureLoader::sizedDescription() const
{
    // The parameter is divided by 100 before the lookup, so 50 asks for the size at 0.5. A capture
    // without sizes, or a missing parameter, falls back to the plain description.
    return shownSizes.hasSizes() && sizeValue != nullptr ? shownSizes.describeSizeAt (sizeValue->load() / 100.0)
                                                         : shownDescription;
}

void CaptureLoader::showDetail()
{
    // Must be set before the accessible description below, which is built from it.
    shownDetail = sizedDescription();
    setDescription (shownPath.isNotEmpty() || shownUnavailable.isSet() ? getNameText() + ", " + shownDetail
                                                                       : juce::String (emptyText));
    repaint();
}

juce::Array<juce::File> CaptureLoader::capturesBeside (const juce::File& capture)
{
    // Looks in this one folder and not in its subfolders; a folder that no longer exists gives an
    // empty list.
    auto files = capture.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.nam");
    std::sort (files.begin(), files.end(), [] (const auto& a, const auto& b) { return compareNames (a, b) < 0; });
    return files;
}

juce::File CaptureLoader::neighbour (const juce::Array<juce::File>& files, const juce::File& current, int direction)
{
    if (files.isEmpty())
        return {};
    const int n = files.size();
    const int at = files.indexOf (current);
    // The remainder of a negative number is negative in C++, hence the second one: from index 0 of
    // 4 with direction -1, (-1 + 4) % 4 gives 3, the last file.
    if (at >= 0)
        return files[((at + direction) % n + n) % n];
    // Gone from the folder: the first name after it, or the last before it.
    int after = 0;
    // With files a, c, e and a current file d this stops at 2: forwards gives e, backwards index
    // 1, which is c. Past the last name it stops at n, and the remainder wraps forwards to a.
    while (after < n && compareNames (files[after], current) < 0)
        ++after;
    return direction > 0 ? files[after % n] : files[(after - 1 + n) % n];
}

void CaptureLoader::step (int direction)
{
    const auto loadedPath = processor.getCapturePath();
    const bool loaded = juce::File::isAbsolutePath (loadedPath);
    const auto from = loaded ? loadedPath : processor.getLastCapturePath();
    if (! juce::File::isAbsolutePath (from))
        return;
    const juce::File start (from);
    const auto files = capturesBeside (start);
    const auto folder = start.getParentDirectory().getFileName();

    // A file that will not load is passed over for the next one, round the
    // folder once; the one playing stays when no other loads.
    juce::String firstError;
    // Counts the failures before a success. After three of them the message holds the first error
    // and "(and 2 more that will not load)".
    int skipped = 0;
    auto candidate = start;
    // One try per file bounds the loop even when the starting file has gone from the folder and is
    // never met again.
    for (int tried = 0; tried < files.size(); ++tried)
    {
        candidate = neighbour (files, candidate, direction);
        // Back at the capture that is playing, so the round is over. With none loaded the starting
        // file is itself tried, as the last of the round.
        if (loaded && candidate == start)
            break;
        const auto error = processor.loadCapture (candidate);
        if (error.isEmpty())
        {
            const auto arrived = "\"" + candidate.getFileName() + "\"";
            if (skipped == 0)
                report ("Loaded capture " + arrived);
            else
                report (firstError
                        + (skipped > 1 ? " (and " + juce::String (skipped - 1) + " more that will not load)" : "")
                        + "; stepped on to " + arrived);
            return;
        }
        if (skipped++ == 0)
            firstError = error;
    }
    // Reached only when nothing loaded. A folder holding just the playing capture ends here with
    // no error text, and the message says "No other capture".
    if (files.isEmpty())
        report ("No captures in the folder \"" + folder + "\"");
    else
        report ("No " + juce::String (loaded ? "other " : "") + "capture in the folder \"" + folder + "\" will load"
                + (firstError.isNotEmpty() ? " (" + firstError + ")" : juce::String()));
}

juce::File CaptureLoader::getChooserStart() const { return chooserStart (shownUnavailable, getChooserStartFolder()); }

juce::String CaptureLoader::getChooserTitle() const { return chooserTitle (shownUnavailable, "Load neural capture"); }

void CaptureLoader::openChooser()
{
    // Kept as a member because launchAsync() returns at once and the chooser has to outlive this
    // call.
    chooser = std::make_unique<juce::FileChooser> (getChooserTitle(), getChooserStart(), "*.nam", true);
    // Becomes null if this component is deleted before the chooser answers, so the callback then
    // does nothing.
    juce::Component::SafePointer<CaptureLoader> loader (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [loader] (const juce::FileChooser& fc) {
                              if (loader != nullptr)
                                  loader->loadChosenFile (fc.getResult());
                          });
}

juce::File CaptureLoader::getChooserStartFolder() const
{
    return ChooserFolders::shared().startFolder (ChooserFolders::captures, processor.getCapturePath());
}

void CaptureLoader::loadChosenFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;
    // Remembered before loading, so the next chooser opens in this folder even if the file fails
    // to load.
    ChooserFolders::shared().remember (ChooserFolders::captures, file);
    load (file);
}

void CaptureLoader::load (const juce::File& file)
{
    juce::String error;
    // The error is filled in through a reference and read on the next line, so this relies on
    // record() running the function before it returns.
    processor.getEditHistory().record ("Load Capture", [&] { error = processor.loadCapture (file); });
    report (error.isNotEmpty() ? error : "Loaded capture \"" + file.getFileName() + "\"");
}

void CaptureLoader::report (const juce::String& message)
{
    if (onMessage)
        onMessage (message);
    refresh();
}

} // namespace vrig
