/*
 * Picks a chooser's starting folder by trying candidates in order and taking the first that still
 * exists on disk. One remembered file per kind is the only state, written by remember and read by
 * startFolder.
 */
#include "editor/ChooserFolders.h"

namespace vrig
{
namespace
{
// Stored paths are absolute; anything else would trip the framework's path check.
juce::File existingFolderOf (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return {};
    const auto folder = juce::File (path).getParentDirectory();
    return folder.isDirectory() ? folder : juce::File();
}
} // namespace

juce::File ChooserFolders::startFolder (Kind kind, const juce::String& pathInUse) const
{
    if (const auto inUse = existingFolderOf (pathInUse); inUse != juce::File())
        return inUse;
    // The clamp keeps the index inside the array: numKinds itself, 3, would read slot 2.
    const auto& last = lastChosen[(size_t) juce::jlimit (0, numKinds - 1, (int) kind)];
    // A kind with nothing remembered has an empty path, which isn't absolute, so it falls through
    // to home.
    if (const auto chosen = existingFolderOf (last.getFullPathName()); chosen != juce::File())
        return chosen;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void ChooserFolders::remember (Kind kind, const juce::File& chosen)
{
    // An empty file, as a cancelled chooser returns, keeps the earlier choice.
    if (chosen != juce::File())
        lastChosen[(size_t) juce::jlimit (0, numKinds - 1, (int) kind)] = chosen;
}

ChooserFolders& ChooserFolders::shared()
{
    static ChooserFolders folders;
    return folders;
}

} // namespace vrig
