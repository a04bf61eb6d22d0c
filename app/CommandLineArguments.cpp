#include "CommandLineArguments.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>
#if defined(_MSC_VER)
#pragma comment(lib, "shell32.lib")
#endif
#endif

namespace vrig
{

juce::StringArray commandLineArguments (int argc, char** argv)
{
    juce::StringArray args;
#if defined(_WIN32)
    // argv holds the ANSI code page's rendering, which loses every character
    // outside it; Windows splits its own wide command line the same way.
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count); wide != nullptr)
    {
        for (int i = 1; i < count; ++i)
            args.add (juce::String (wide[i]));
        LocalFree (wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return args;
}

} // namespace vrig
