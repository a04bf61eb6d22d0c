#include "EditorSnapshot.h"

#include "editor/PanelInventory.h"
#include "editor/RigmontEditor.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
const juce::StringArray pageNames { "pedals", "amp", "cab", "effects" };

bool parseSize (const juce::String& text, int& width, int& height)
{
    const auto trimmed = text.trim().toLowerCase();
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

// Writes next to the target and renames, so a failure leaves no partial file.
juce::String writeAtomically (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    if (target.isDirectory())
        return "cannot write " + target.getFullPathName() + ": it is a folder";

    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream stream (temp.getFile());
        if (! stream.openedOk() || ! write (stream))
            return "cannot write " + target.getFullPathName();
        stream.flush();
        if (stream.getStatus().failed())
            return "cannot write " + target.getFullPathName();
    }
    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot write " + target.getFullPathName();
    return {};
}
} // namespace

juce::String applySnapshotOption (SnapshotOptions& options, const juce::String& option, const juce::String& value)
{
    if (value.trim().isEmpty())
        return option + " needs a value";
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (option == "--snapshot")
        options.snapshot = cwd.getChildFile (value);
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

EditorSnapshot::EditorSnapshot (RigmontProcessor& processor, const SnapshotOptions& snapshotOptions)
    : options (snapshotOptions), editor (std::make_unique<RigmontEditor> (processor))
{
    editor->setSize (options.width, options.height);
    editor->getMainPanel().selectPage (options.page);
}

EditorSnapshot::~EditorSnapshot() = default;

void EditorSnapshot::tick() { editor->getMainPanel().tick(); }

const TunerAnalysis& EditorSnapshot::getTuner() const { return editor->getMainPanel().getTunerPanel().getAnalysis(); }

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
    if (! captured)
    {
        editor->getMainPanel().tick(); // what a tick shows: latency line, amp model switches, delay time
        capture();
    }

    if (options.snapshot != juce::File())
        if (auto error = writeAtomically (
                options.snapshot,
                [&] (juce::OutputStream& out) { return juce::PNGImageFormat().writeImageToStream (picture, out); });
            error.isNotEmpty())
            return error;

    if (options.layout != juce::File())
        if (auto error = writeAtomically (
                options.layout,
                [&] (juce::OutputStream& out) { return out.writeText (layoutJson + "\n", false, false, "\n"); });
            error.isNotEmpty())
            return error;
    return {};
}

} // namespace vrig
