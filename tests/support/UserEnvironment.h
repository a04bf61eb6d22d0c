#pragma once
// The user environment that tests hand the code under test and the programs
// they start: environment variables and the user folder they decide. The
// one test header that differs between Windows and other systems.
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <utility>
#include <vector>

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

// Points the user's folders, and with them JUCE's userApplicationDataDirectory
// (the base of the user presets folder), into a temporary folder for the
// lifetime of the object: HOME and ~/.config on Linux, USERPROFILE and
// %APPDATA% on Windows.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        folder = holder.getFile();
        folder.createDirectory();
#if defined(_WIN32)
        applicationData = folder.getChildFile ("AppData").getChildFile ("Roaming");
        redirect ("USERPROFILE", folder);
        redirect ("APPDATA", applicationData);
#else
        applicationData = folder.getChildFile (".config");
        redirect ("HOME", folder);
#endif
    }

    ~TemporaryHome()
    {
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
};

} // namespace vrig::test
