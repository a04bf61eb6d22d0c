/*
 * Redirects the user's folders into a temporary directory and puts the old settings back
 * afterwards. The constructor saves each setting before overwriting it, and the destructor writes
 * the saved values back. On Windows the setting is a per-user registry value, elsewhere a pair of
 * environment variables. In both cases an empty string stands for "not set", so restoring an empty
 * value removes the setting.
 */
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
    // One wchar_t less than the zeroed buffer: 4094 of 4096 bytes on offer, so the last element
    // stays a terminator.
    DWORD size = sizeof (value) - sizeof (wchar_t);
    // RRF_NOEXPAND keeps a variable such as %USERPROFILE% as text, so the destructor writes back
    // the stored form and not its expansion.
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
    for (const char* name : { "HOME", "XDG_DATA_HOME" })
        previousVariables.emplace_back (name, juce::SystemStats::getEnvironmentVariable (name, {}));
    setEnvironmentVariable ("HOME", folder.getFullPathName());
    // With this unset, the XDG default applies, $HOME/.local/share, which is where the trash
    // blocker stands.
    setEnvironmentVariable ("XDG_DATA_HOME", {});
    // A plain file where the trash would be made: no trash until makeTrash().
    trashBlocker().getParentDirectory().createDirectory();
    trashBlocker().replaceWithText ("");
#endif
}

juce::File TemporaryHome::trashBlocker() const { return folder.getChildFile (".local/share/Trash"); }

bool TemporaryHome::hasTrash() const
{
#if defined(_WIN32)
    return true;
#else
    // True as soon as the blocking file is gone, even if no trash folder exists yet.
    return ! trashBlocker().existsAsFile();
#endif
}

juce::File TemporaryHome::makeTrash() const
{
#if defined(_WIN32)
    return {};
#else
    // Only clears the way: the returned folder is not created here.
    trashBlocker().deleteFile();
    return trashBlocker().getChildFile ("files");
#endif
}

TemporaryHome::~TemporaryHome()
{
#if defined(_WIN32)
    setApplicationDataShellFolder (previousShellFolder);
#endif
    // Empty on Windows, where the constructor records no variables.
    for (const auto& [name, value] : previousVariables)
        setEnvironmentVariable (name, value);
    folder.deleteRecursively();
}

} // namespace vrig::test
