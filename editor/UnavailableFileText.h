#pragma once
// How the file loaders show a restored file that could not be loaded, and
// where their chooser starts when the player locates it.
#include "shell/UnavailableFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

// "Greenback 57 (missing)", or "(unreadable)" for a file that is there.
juce::String unavailableLabel (const UnavailableFile&);

// Where a loader's chooser starts: the unavailable file where it was, when
// its folder still exists, so the chooser opens there with its name filled
// in; otherwise `otherwise`.
juce::File chooserStart (const UnavailableFile&, const juce::File& otherwise);
// The chooser's title: "Locate NAME" while the slot holds an unavailable
// file, otherwise `loadTitle`.
juce::String chooserTitle (const UnavailableFile&, const juce::String& loadTitle);

// The load button as it is, or, while the slot holds an unavailable file, as
// the offer to locate it.
void showLoadOrLocate (juce::Button& button, const UnavailableFile&, const juce::String& loadText,
                       const juce::String& loadTooltip, const juce::String& locateText);

} // namespace vrig
