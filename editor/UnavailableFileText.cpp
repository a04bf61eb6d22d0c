/*
 * Words the label, chooser and button for a file slot. Each function but the label picks between
 * the normal load wording or place and the one for locating a file, by whether the slot is set.
 */
#include "editor/UnavailableFileText.h"

namespace vrig
{

juce::String unavailableLabel (const UnavailableFile& file)
{
    return file.displayName() + (file.found ? " (unreadable)" : " (missing)");
}

juce::File chooserStart (const UnavailableFile& file, const juce::File& otherwise)
{
    // A path from another system is no path here; the framework's file
    // class accepts only absolute ones.
    if (! file.isSet() || ! juce::File::isAbsolutePath (file.path))
        return otherwise;
    const juce::File where (file.path);
    // Only the folder is tested: a file moved out of a folder that remains still returns its old
    // path.
    return where.getParentDirectory().isDirectory() ? where : otherwise;
}

juce::String chooserTitle (const UnavailableFile& file, const juce::String& loadTitle)
{
    return file.isSet() ? "Locate " + file.fileName() : loadTitle;
}

void showLoadOrLocate (juce::Button& button, const UnavailableFile& file, const juce::String& loadText,
                       const juce::String& loadTooltip, const juce::String& locateText)
{
    // Text and tooltip are both set on each call, so calling again once the slot is cleared
    // restores the load wording.
    button.setButtonText (file.isSet() ? locateText : loadText);
    button.setTooltip (file.isSet() ? "Find " + file.fileName() + " (it was " + file.path
                               + "); the file chosen in its place is loaded"
                                    : loadTooltip);
}

} // namespace vrig
