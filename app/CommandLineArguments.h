#pragma once
// The program's arguments as text, whatever the system: on Windows the
// characters the user typed (the wide command line, not the ANSI code
// page's bytes in argv); elsewhere argv, which is UTF-8.
#include <juce_core/juce_core.h>

namespace vrig
{

// Every argument after the program's name.
juce::StringArray commandLineArguments (int argc, char** argv);

} // namespace vrig
