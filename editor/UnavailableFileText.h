#pragma once
// How the file loaders show a restored file that could not be loaded, and
// where their chooser starts when the player locates it.
#include "shell/UnavailableFile.h"

namespace vrig
{

// "Greenback 57 (missing)", or "(unreadable)" for a file that is there.
juce::String unavailableLabel (const UnavailableFile&);

// The file where it was, when its folder still exists, so the chooser opens
// there with its name filled in; otherwise nothing (the chooser's default).
juce::File locateStart (const UnavailableFile&);

} // namespace vrig
