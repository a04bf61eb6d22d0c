#pragma once
// A file that a restored project or preset names but the rig cannot use:
// gone (a drive not mounted, a folder renamed) or there but unreadable. Its
// slot keeps the path, so every save names it again and the player loses
// nothing, while the built-in sound plays in its place until the file is
// back or located.
#include <juce_core/juce_core.h>

#include <vector>

namespace vrig
{

struct UnavailableFile
{
    juce::String path;    // exactly as the state or preset gave it; empty for none
    bool found = false;   // there, but it could not be read
    juce::String problem; // the reader's message when it was found

    bool isSet() const noexcept { return path.isNotEmpty(); }
    // Taken from the text alone: the path may come from another system, where
    // it is no path at all here.
    juce::String fileName() const;
    // The file name without its extension, as a loaded file is shown.
    juce::String displayName() const;
};

// One line naming every unavailable file of a restore, with where it
// belongs ("mic A", "capture") and what plays instead; empty when there is
// none.
struct UnavailableSlot
{
    UnavailableFile file;
    juce::String where;
    bool isCapture = false;
};
juce::String describeUnavailableFiles (const std::vector<UnavailableSlot>& slots);

} // namespace vrig
