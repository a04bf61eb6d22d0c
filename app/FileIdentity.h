#pragma once
// Whether two paths name the same file on disk: through links, through two
// spellings of one folder, or as two names of one file. The operating
// system's own identity of a file (device and file number) decides;
// FileIdentity.cpp holds what differs between Windows and other systems.
#include <juce_core/juce_core.h>

namespace vrig
{

// True when both name one existing file, or when neither exists yet and
// both name the same name in the same folder (so writing one would write
// the other).
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace vrig
