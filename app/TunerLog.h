#pragma once
// rigmont-render --tuner-log: what the editor's tuner would show while the
// input plays, one CSV row per detection. The processor's own input tap is
// drained by the tuner's own analysis, ticked in audio time as the editor's
// timer would tick it; when the editor is open for a picture, its tuner is
// the tap's reader and the log follows that tuner instead.
#include "editor/TunerAnalysis.h"
#include "shell/RigmontProcessor.h"

#include <memory>

namespace vrig
{

class TunerLog
{
public:
    // Opens a temporary file beside target; returns an error message or "".
    juce::String open (const juce::File& target);

    // One timer tick, seconds into the audio: runs the analysis on the
    // processor's input tap and logs its detection, if it made one.
    void tick (RigmontProcessor& processor, double seconds);
    // Logs the detection another tuner made since the last call, if any.
    void follow (const TunerAnalysis& editorTuner, double seconds);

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
    int detectionsLogged = 0;
    bool writeFailed = false;

    void write (double seconds, const TunerAnalysis& analysis);
};

} // namespace vrig
