/*
 * Turns command line options into a picture of the plug-in editor and a JSON list of its panel
 * items, with no window on screen. applySnapshotOption() fills the options one at a time; the
 * constructor then opens an editor at that size and page, and tick() moves its display on.
 * capture() keeps the picture and the JSON text in memory, and write() puts them on disk,
 * capturing first if that has not been done. Both outputs are complete in temporary files before
 * either is moved to its target.
 */
#include "EditorSnapshot.h"

#include "RunFiles.h"

#include "editor/PanelInventory.h"
#include "editor/RigmontEditor.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
// The position in this list is the page number handed to selectPage(), so the order must match
// SnapshotOptions::page: "cab" gives 2.
const juce::StringArray pageNames { "pedals", "amp", "cab", "effects" };

// Reads text such as "1440x780", in either case of the x. width and height may be overwritten even
// when the result is false, so they count only when it is true.
bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto trimmed = text.trim().toLowerCase();
    // An index of -1 means no x and 0 means no width, so both are refused, as are a second x and a
    // missing height. At most 11 characters leave at most 9 digits for one number, which fits an
    // int.
    if (! trimmed.containsOnly ("0123456789x") || trimmed.indexOfChar ('x') <= 0
        || trimmed.indexOfChar ('x') != trimmed.lastIndexOfChar ('x') || trimmed.endsWithChar ('x')
        || trimmed.length() > 11)
        return false;
    width = trimmed.upToFirstOccurrenceOf ("x", false, false).getIntValue();
    height = trimmed.fromFirstOccurrenceOf ("x", false, false).getIntValue();
    if (width < RigmontEditor::minWidth || width > RigmontEditor::maxWidth)
        return false;
    // The window keeps its aspect ratio; allow the rounding of one pixel.
    return std::abs (height - RigmontEditor::constrainSize ({ width, height }).y) <= 1;
}

juce::String cannotWrite (const juce::File& target) { return "cannot write " + target.getFullPathName(); }

bool isJpeg (const juce::File& file) { return file.hasFileExtension (".jpg;.jpeg"); }

// A file written beside its target, moved into place only when every file
// of the set was written whole.
struct StagedFile
{
    juce::String option;
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;
};

// Writes one file of the set to a temporary beside its target and leaves the target alone; write()
// does the move later. The temporary belongs to `staged`, so it is deleted if the caller gives up
// and lets `staged` go.
juce::String stage (StagedFile& staged, const std::function<bool (juce::OutputStream&)>& write)
{
    const auto& target = staged.target;
    if (auto error = checkWritable ({ staged.option, target }); error.isNotEmpty())
        return error;

    staged.temp = std::make_unique<juce::TemporaryFile> (target);
    // Being local, this stream is closed on return, before write() moves the file.
    juce::FileOutputStream stream (staged.temp->getFile());
    if (! stream.openedOk() || ! write (stream))
        return cannotWrite (target);
    // The stream buffers its output, so a full disk may show only at the flush; the status has to
    // be read after it.
    stream.flush();
    if (stream.getStatus().failed())
        return cannotWrite (target);
    return {};
}

// The time the builder may take for its first response curve.
constexpr juce::uint32 curveWaitMilliseconds = 5000;
} // namespace

// Handles one option and its value; an option not given keeps its default. Paths are taken
// relative to the working directory, while an absolute path stands as it is.
juce::String applySnapshotOption (SnapshotOptions& options, const juce::String& option, const juce::String& value)
{
    if (value.trim().isEmpty())
        return option + " needs a value";
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (option == "--snapshot")
    {
        options.snapshot = cwd.getChildFile (value);
        // The type is checked here so that a wrong extension is reported with the options; write()
        // later picks JPEG or PNG by the same isJpeg() test.
        if (! options.snapshot.hasFileExtension (".png") && ! isJpeg (options.snapshot))
            return "--snapshot: " + options.snapshot.getFullPathName()
                + " is not a picture type this program writes (.png, .jpg or .jpeg)";
    }
    else if (option == "--layout")
        options.layout = cwd.getChildFile (value);
    else if (option == "--page")
    {
        const int page = pageNames.indexOf (value.trim().toLowerCase());
        if (page < 0)
            return "--page expects pedals, amp, cab or effects, not '" + value + "'";
        options.page = page;
    }
    else if (option == "--snapshot-size")
    {
        if (! parseSize (value, options.width, options.height))
            return "--snapshot-size expects WIDTHxHEIGHT from 720x390 to 2880x1560 at the window's aspect ratio (e.g. "
                   "1440x780), not '"
                + value + "'";
    }
    else
        return "unknown option " + option;
    return {};
}

// The options are copied, but the processor is held by reference and must outlive this object.
EditorSnapshot::EditorSnapshot (RigmontProcessor& p, const SnapshotOptions& snapshotOptions)
    : processor (p), options (snapshotOptions), editor (std::make_unique<RigmontEditor> (processor))
{
    editor->setSize (options.width, options.height);
    editor->getMainPanel().selectPage (options.page);
}

EditorSnapshot::~EditorSnapshot() = default;

void EditorSnapshot::tick() { editor->getMainPanel().tick(); }

const TunerAnalysis& EditorSnapshot::getTuner() const { return editor->getMainPanel().getTunerPanel().getAnalysis(); }

// Only the outputs asked for are made. A second call replaces the first result, and write() uses
// the latest one.
void EditorSnapshot::capture()
{
    if (options.snapshot != juce::File())
        picture = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    if (options.layout != juce::File())
        layoutJson = juce::JSON::toString (panelItemsToJson (listPanelItems (editor->getMainPanel())));
    captured = true;
}

juce::String EditorSnapshot::write()
{
    // A capture() made during playback is kept as it is; only without one is the editor brought up
    // to date and captured here.
    if (! captured)
    {
        // Nothing was rendered, so the builder has been making the cabinet
        // curve for the editor at the default rate; the picture waits for it.
        const auto giveUp = juce::Time::getMillisecondCounter() + curveWaitMilliseconds;
        // Version 0 means that no curve has arrived yet. After five seconds the wait ends and the
        // picture is taken without it, so a slow builder cannot hang the program.
        while (processor.getResponseVersion() == 0 && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::sleep (2);
        editor->getMainPanel().tick(); // what a tick shows: latency line, amp model switches, delay time, curve
        capture();
    }

    // Both live until the function returns, so an early return deletes whatever temporary file is
    // still waiting.
    StagedFile image { "--snapshot", options.snapshot, {} }, json { "--layout", options.layout, {} };
    if (image.target != juce::File())
        if (auto error = stage (image,
                                [&] (juce::OutputStream& out) {
                                    if (isJpeg (image.target))
                                        return juce::JPEGImageFormat().writeImageToStream (picture, out);
                                    return juce::PNGImageFormat().writeImageToStream (picture, out);
                                });
            error.isNotEmpty())
            return error;

    if (json.target != juce::File())
        if (auto error = stage (
                json, [&] (juce::OutputStream& out) { return out.writeText (layoutJson + "\n", false, false, "\n"); });
            error.isNotEmpty())
            return error; // the picture's temporary file goes with `image`

    // An output that was not asked for has no temporary file and is passed over. Moving starts
    // only here, so a failure in encoding or writing either file has already returned with both
    // targets unchanged.
    for (auto* staged : { &image, &json })
        if (staged->temp != nullptr && ! staged->temp->overwriteTargetFileWithTemporary())
            return cannotWrite (staged->target);
    return {};
}

} // namespace vrig
