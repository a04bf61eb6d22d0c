/*
 * Sorts the slots that name a file into missing and unreadable ones, then joins both groups into
 * one message whose ending depends on which kinds of slot were hit.
 */
#include "shell/UnavailableFile.h"

namespace vrig
{

juce::String UnavailableFile::fileName() const
{
    // A separator that is absent gives -1, so a bare name is kept whole; in "D:\IRs\room.wav" the
    // last one is at 6 and the name starts at 7.
    return path.substring (juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\')) + 1);
}

juce::String UnavailableFile::displayName() const
{
    const auto name = fileName();
    const int dot = name.lastIndexOfChar ('.');
    // A dot at index 0 starts the name, so ".wav" stays whole.
    return dot > 0 ? name.substring (0, dot) : name;
}

juce::String describeUnavailableFiles (const std::vector<UnavailableSlot>& slots)
{
    juce::StringArray missing, unreadable;
    bool cabinet = false, amp = false;
    for (const auto& slot : slots)
    {
        if (! slot.file.isSet())
            continue;
        const auto where = " (" + slot.where + ")";
        if (slot.file.found)
            unreadable.add (slot.file.problem + where);
        else
            missing.add (slot.file.fileName() + where);
        (slot.isCapture ? amp : cabinet) = true;
    }
    if (missing.isEmpty() && unreadable.isEmpty())
        return {};

    juce::StringArray parts;
    if (! missing.isEmpty())
        parts.add ("Not found: " + missing.joinIntoString (", "));
    parts.addArray (unreadable);
    // Counts files, not parts: two missing files share one part but still need "their".
    const bool several = missing.size() + unreadable.size() > 1;
    // At least one flag is set here, so the last case means captures only.
    const juce::String instead = cabinet && amp ? "the built-in cabinet and the amp model play"
        : cabinet                               ? "the built-in cabinet plays"
                                                : "the amp model plays";
    return parts.joinIntoString ("; ") + "; kept in the project, " + instead + " in " + (several ? "their" : "its")
        + " place";
}

} // namespace vrig
