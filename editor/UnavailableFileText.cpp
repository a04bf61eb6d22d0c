#include "editor/UnavailableFileText.h"

namespace vrig
{

juce::String unavailableLabel (const UnavailableFile& file)
{
    return file.displayName() + (file.found ? " (unreadable)" : " (missing)");
}

juce::File locateStart (const UnavailableFile& file)
{
    // A path from another system is no path here; the framework's file
    // class accepts only absolute ones.
    if (! juce::File::isAbsolutePath (file.path))
        return {};
    const juce::File where (file.path);
    return where.getParentDirectory().isDirectory() ? where : juce::File();
}

void showLoadOrLocate (juce::Button& button, const UnavailableFile& file, const juce::String& loadText,
                       const juce::String& loadTooltip, const juce::String& locateText)
{
    button.setButtonText (file.isSet() ? locateText : loadText);
    button.setTooltip (file.isSet() ? "Find " + file.fileName() + " (it was " + file.path
                               + "); the file chosen in its place is loaded"
                                    : loadTooltip);
}

} // namespace vrig
