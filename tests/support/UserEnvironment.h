#pragma once
// The user environment that tests hand the code under test and the programs
// they start: environment variables and the user folder they decide.
// UserEnvironment.cpp holds what differs between Windows and other systems.
#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vrig::test
{

// Sets a variable for this process and the programs it starts; an empty
// value removes it.
void setEnvironmentVariable (const juce::String& name, const juce::String& value);

// Points the user's folders, and with them JUCE's userApplicationDataDirectory
// (the base of the user presets folder), into a temporary folder for the
// lifetime of the object: HOME and so ~/.config on Linux; on Windows the
// user's "AppData" shell folder, which lives in the registry (the APPDATA
// variable does not move it), so programs started meanwhile see it too and
// test programs that use it must not run side by side (tests/CMakeLists.txt
// locks them).
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

    juce::File folder;
    juce::File applicationData; // what userApplicationDataDirectory gives meanwhile

    // The trash files moved to it go to meanwhile. On Linux it is the
    // home's, which cannot be made until makeTrash() (a plain file stands
    // where it would go), so that a system without one can be tried; Windows
    // always has its Recycle Bin, outside any home.
    bool hasTrash() const;
    // Lets the home's trash be made; returns the folder files moved to it
    // land in, or none where the trash is the system's (Windows).
    juce::File makeTrash() const;

private:
    juce::File trashBlocker() const;
    juce::TemporaryFile holder;
    std::vector<std::pair<juce::String, juce::String>> previousVariables;
    juce::String previousShellFolder;
};

} // namespace vrig::test
