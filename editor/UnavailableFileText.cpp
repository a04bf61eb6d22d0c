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

} // namespace vrig
