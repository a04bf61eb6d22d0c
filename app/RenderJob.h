#pragma once
// One offline render through the plug-in's own processor.
#include "RenderOptions.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{

struct RenderSummary
{
    double inputPeakDb = -200.0, outputPeakDb = -200.0;
    double inputRmsDb = -200.0, outputRmsDb = -200.0;
    juce::int64 samples = 0;
    double sampleRate = 0.0;
    double cpuSeconds = 0.0;
    double realTimeFactor = 0.0;

    juce::String toJson() const;
};

// Renders options.input (or the demo phrase) into options.output through
// an already configured processor. The output is written to a temporary
// file and moved into place only when complete. Returns an error message,
// empty on success.
juce::String runRender (RigmontProcessor& processor, const RenderOptions& options, RenderSummary& summary);

} // namespace vrig
