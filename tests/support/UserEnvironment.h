#pragma once
// The user environment that tests hand the code under test and the programs
// they start: environment variables and the user folder they decide. The
// one test header that differs between Windows and other systems.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vrig::test
{

// Sets a variable for this process and the programs it starts; an empty
// value removes it.
inline void setEnvironmentVariable (const juce::String& name, const juce::String& value)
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

#if defined(_WIN32)
// Windows' application data folder is the user's "AppData" shell folder,
// read from the registry (the environment's APPDATA does not move it).
// Programs started meanwhile see the change too; test programs that use it
// must not run side by side (tests/CMakeLists.txt locks them).
class ShellFolderRedirect
{
public:
    explicit ShellFolderRedirect (const juce::File& to)
    {
        if (RegOpenKeyExW (HKEY_CURRENT_USER,
                           L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", 0,
                           KEY_QUERY_VALUE | KEY_SET_VALUE, &key)
            != ERROR_SUCCESS)
        {
            key = nullptr;
            return;
        }
        DWORD size = sizeof (previous);
        hadPrevious =
            RegQueryValueExW (key, L"AppData", nullptr, &previousType, (BYTE*) previous, &size) == ERROR_SUCCESS;
        set (REG_EXPAND_SZ, to.getFullPathName().toWideCharPointer());
    }

    ~ShellFolderRedirect()
    {
        if (key == nullptr)
            return;
        if (hadPrevious)
            set (previousType, previous);
        else
            RegDeleteValueW (key, L"AppData");
        RegCloseKey (key);
    }

    ShellFolderRedirect (const ShellFolderRedirect&) = delete;
    ShellFolderRedirect& operator= (const ShellFolderRedirect&) = delete;

private:
    void set (DWORD type, const wchar_t* path)
    {
        RegSetValueExW (key, L"AppData", 0, type, (const BYTE*) path, (DWORD) ((wcslen (path) + 1) * sizeof (wchar_t)));
    }

    HKEY key = nullptr;
    wchar_t previous[1024] {};
    DWORD previousType = REG_EXPAND_SZ;
    bool hadPrevious = false;
};
#endif

// Points the user's folders, and with them JUCE's userApplicationDataDirectory
// (the base of the user presets folder), into a temporary folder for the
// lifetime of the object: HOME and so ~/.config on Linux, the "AppData"
// shell folder on Windows.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder = holder.getFile();
        folder.createDirectory();
#if defined(_WIN32)
        applicationData = folder.getChildFile ("AppData").getChildFile ("Roaming");
        applicationData.createDirectory();
        shellFolder = std::make_unique<ShellFolderRedirect> (applicationData);
#else
        applicationData = folder.getChildFile (".config");
        redirect ("HOME", folder);
#endif
    }

    ~TemporaryHome()
    {
#if defined(_WIN32)
        shellFolder.reset();
#endif
        for (const auto& [name, value] : previous)
            setEnvironmentVariable (name, value);
        folder.deleteRecursively();
    }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    juce::File folder;
    juce::File applicationData; // what userApplicationDataDirectory gives meanwhile

private:
    void redirect (const char* name, const juce::File& to)
    {
        previous.emplace_back (name, juce::SystemStats::getEnvironmentVariable (name, {}));
        setEnvironmentVariable (name, to.getFullPathName());
    }

    juce::TemporaryFile holder;
    std::vector<std::pair<juce::String, juce::String>> previous;
#if defined(_WIN32)
    std::unique_ptr<ShellFolderRedirect> shellFolder;
#endif
};

} // namespace vrig::test
