#pragma once
// One offline render through the plug-in's own processor.
#include "MidiSchedule.h"
#include "RenderOptions.h"

#include "shell/RigmontProcessor.h"

#include <functional>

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
    // Input samples that were NaN or infinite; the processor heard them as 0.
    juce::int64 nonFiniteInputSamples = 0;

    juce::String toJson() const;
};

// Called after every block with the number of samples rendered so far and
// the length of the input, after which only its tail plays.
using AfterBlock = std::function<void (juce::int64 samplesRendered, juce::int64 inputLength)>;

// Opens the input (or makes the demo phrase) as the render would, so that a
// run can refuse an input it cannot render before it saves anything.
// Returns an error message, empty when the input will render.
juce::String checkRenderInput (RigmontProcessor& processor, const RenderOptions& options);

// Renders options.input (or the demo phrase) into options.output through
// an already configured processor. The output is written to a temporary
// file and moved into place only when complete; with no output file the
// audio is rendered and measured but not written. MIDI events reach the
// processor in the blocks they fall in, and what they ask for is applied
// before the next block, as the plug-in's message thread would. Returns an
// error message, empty on success.
juce::String runRender (RigmontProcessor& processor, const RenderOptions& options, RenderSummary& summary,
                        const AfterBlock& afterBlock = {}, const std::vector<TimedMidi>& midiEvents = {});

} // namespace vrig
