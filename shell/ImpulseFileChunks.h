#pragma once
// A look at a WAV or AIFF impulse file's chunks before the framework's
// reader opens it. That reader, as it opens, allocates for several metadata
// chunks by the length each claims and parses XML metadata, long before any
// audio is read: a small damaged file could claim gigabytes, or nest its XML
// deep enough to overflow the stack. Such a file is refused here; any other
// file (and any other format) passes untouched.
#include <juce_core/juce_core.h>

namespace vrig
{

// "" when the file may be opened, otherwise what is wrong with it, to follow
// the file's name ("its bext chunk claims 4294967295 bytes, ...").
juce::String checkImpulseFileChunks (juce::InputStream& file);

} // namespace vrig
