#pragma once
// Where a file chooser opens: in the folder of the file in use, else in the
// folder of the last file of the same kind chosen in this process, else in
// the user's home. Never in the working directory the host happened to be
// started from, which is where the framework opens a chooser given none.
#include <juce_core/juce_core.h>

#include <array>

namespace vrig
{

class ChooserFolders
{
public:
    enum Kind
    {
        impulses,
        captures,
        presetFiles, // imported and exported outside the presets folder
        numKinds
    };

    juce::File startFolder (Kind kind, const juce::String& pathInUse) const;
    // A file the player picked in a chooser, whether or not it then loaded.
    void remember (Kind kind, const juce::File& chosen);

    // The memory every editor of this process shares.
    static ChooserFolders& shared();

private:
    std::array<juce::File, numKinds> lastChosen;
};

} // namespace vrig
