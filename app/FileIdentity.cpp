#include "FileIdentity.h"

#include <optional>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace vrig
{
namespace
{
struct Identity
{
    unsigned long long device = 0, file = 0;
    bool operator== (const Identity& other) const { return device == other.device && file == other.file; }
};

// The identity of what the path leads to, links followed; nothing when
// nothing is there.
std::optional<Identity> identityOf (const juce::File& path)
{
#if defined(_WIN32)
    // Opening for attributes alone works on folders too and locks nothing.
    const auto handle = CreateFileW (path.getFullPathName().toWideCharPointer(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = GetFileInformationByHandle (handle, &info) != 0;
    CloseHandle (handle);
    if (! known)
        return std::nullopt;
    return Identity { info.dwVolumeSerialNumber,
                      ((unsigned long long) info.nFileIndexHigh << 32) | info.nFileIndexLow };
#else
    struct stat info
    {};
    if (stat (path.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return Identity { (unsigned long long) info.st_dev, (unsigned long long) info.st_ino };
#endif
}
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;
    const auto first = identityOf (a), second = identityOf (b);
    if (first || second)
        return first == second;

    // Neither exists: the same name in one folder is one file to be. A
    // missing root (a drive that is not there) ends the climb.
    if (a.getParentDirectory() == a || b.getParentDirectory() == b)
        return a == b;
    const bool sameName = juce::File::areFileNamesCaseSensitive() ? a.getFileName() == b.getFileName()
                                                                  : a.getFileName().equalsIgnoreCase (b.getFileName());
    return sameName && isSameFile (a.getParentDirectory(), b.getParentDirectory());
}

} // namespace vrig
