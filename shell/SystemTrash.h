#pragma once
// Moving a file to the desktop's trash, from where the user can restore it.
#include <juce_core/juce_core.h>

namespace vrig
{

// True once the file is in the trash; false leaves it where it was. On
// Linux this follows the freedesktop.org trash layout: the trash is made
// when the home has none yet, and each file gets the record of where it came
// from that file managers restore it by (JUCE's own move there needs the
// folder to exist and writes no record). Elsewhere it is JUCE's move to the
// system's trash.
bool moveToSystemTrash (const juce::File& file);

} // namespace vrig
