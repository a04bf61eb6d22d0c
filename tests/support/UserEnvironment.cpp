#include "support/UserEnvironment.h"

#include <cstdlib>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vrig::test
{
namespace
{
#if defined(_WIN32)
const wchar_t* const shellFoldersKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The user's "AppData" shell folder as stored (it may name variables), or
// empty when it is not set.
juce::String applicationDataShellFolder()
{
    wchar_t value[2048] {};
    DWORD size = sizeof (value) - sizeof (wchar_t);
    if (RegGetValueW (HKEY_CURRENT_USER, shellFoldersKey, L"AppData",
                      RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, value, &size)
        != ERROR_SUCCESS)
        return {};
    return juce::String (value);
}

void setApplicationDataShellFolder (const juce::String& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW (HKEY_CURRENT_USER, shellFoldersKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    if (path.isEmpty())
        RegDeleteValueW (key, L"AppData");
    else
        RegSetValueExW (key, L"AppData", 0, REG_EXPAND_SZ, (const BYTE*) path.toWideCharPointer(),
                        (DWORD) ((path.length() + 1) * sizeof (wchar_t)));
    RegCloseKey (key);
}
#endif
} // namespace

void setEnvironmentVariable (const juce::String& name, const juce::String& value)
{
#if defined(_WIN32)
    // Wide, for non-ASCII folders; the C runtime passes it on to the
    // process environment that child processes inherit.
    _wputenv_s (name.toWideCharPointer(), value.toWideCharPointer());
#else
    if (value.isEmpty())
        ::unsetenv (name.toRawUTF8());
    else
        ::setenv (name.toRawUTF8(), value.toRawUTF8(), 1);
#endif
}

TemporaryHome::TemporaryHome()
{
    folder = holder.getFile();
    folder.createDirectory();
#if defined(_WIN32)
    applicationData = folder.getChildFile ("AppData").getChildFile ("Roaming");
    applicationData.createDirectory();
    previousShellFolder = applicationDataShellFolder();
    setApplicationDataShellFolder (applicationData.getFullPathName());
#else
    applicationData = folder.getChildFile (".config");
    previousVariables.emplace_back ("HOME", juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    setEnvironmentVariable ("HOME", folder.getFullPathName());
#endif
}

// Where JUCE's File::moveToTrash looks on Linux.
bool TemporaryHome::hasTrash() const
{
#if defined(_WIN32)
    return true;
#else
    return folder.getChildFile (".Trash").isDirectory()
        || folder.getChildFile (".local/share/Trash/files").isDirectory();
#endif
}

juce::File TemporaryHome::makeTrash() const
{
#if defined(_WIN32)
    return {};
#else
    const auto trash = folder.getChildFile (".local/share/Trash/files");
    trash.createDirectory();
    return trash;
#endif
}

TemporaryHome::~TemporaryHome()
{
#if defined(_WIN32)
    setApplicationDataShellFolder (previousShellFolder);
#endif
    for (const auto& [name, value] : previousVariables)
        setEnvironmentVariable (name, value);
    folder.deleteRecursively();
}

} // namespace vrig::test
