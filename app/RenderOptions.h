#pragma once
// Command line of rigmont-render.
#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace vrig
{

struct RenderOptions
{
    juce::File input, output;
    double demoSeconds = 0.0; // > 0: synthesise the demo phrase instead of reading a file
    int bits = 32;
    int blockSize = 256;
    double tailSeconds = 2.0;
    std::optional<double> tempoBpm;
    std::vector<std::pair<juce::String, juce::String>> sets; // ID, value text, in command-line order
    bool monoOut = false, quiet = false, json = false, listParams = false, help = false;
};

// Returns an error message, or an empty string when the options are usable.
juce::String parseRenderOptions (const juce::StringArray& args, RenderOptions& options);

juce::String renderUsage();

} // namespace vrig
