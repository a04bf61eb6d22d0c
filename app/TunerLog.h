#pragma once
// rigmont-render --tuner-log: what the editor's tuner would show while the
// input plays, one CSV row per detection. The processor's own input tap is
// drained by the tuner's own analysis, ticked every 16 ms of audio as the
// editor's timer would tick it.
#include "editor/TunerAnalysis.h"
#include "shell/RigmontProcessor.h"

#include <memory>

namespace vrig
{

class TunerLog
{
public:
    static constexpr double tickSeconds = 0.016;

    // Opens a temporary file beside target; returns an error message or "".
    juce::String open (const juce::File& target);

    // After each rendered block: runs every timer tick that fell due.
    void afterBlock (RigmontProcessor& processor, juce::int64 samplesRendered);

    // Moves the complete log into place; returns an error message or "".
    juce::String finish();

    static juce::String header();
    // One row: the audio time and what the tuner panel shows then.
    static juce::String row (double seconds, const TunerAnalysis& tuner);

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    TunerAnalysis tuner;
    juce::int64 ticks = 0;
    bool writeFailed = false;
};

} // namespace vrig
