/*
 * Collects tuner detections as CSV rows in a temporary file, which replaces the target only once
 * the log is complete. open comes first and writes the header; tick, with the log's own tuner, or
 * follow, with another one, then adds rows through write. A failed write is remembered in
 * writeFailed until finish reports it.
 */
#include "TunerLog.h"

#include "RunFiles.h"

namespace vrig
{

juce::String TunerLog::open (const juce::File& file)
{
    target = file;
    if (auto error = checkWritable ({ "--tuner-log", target }); error.isNotEmpty())
        return error;

    temporary = std::make_unique<juce::TemporaryFile> (target);
    stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! stream->openedOk())
        return "cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
    writeFailed = ! stream->writeText (header(), false, false, nullptr);
    return {};
}

void TunerLog::tick (RigmontProcessor& processor, double seconds)
{
    if (tuner.tunerUpdate (processor.getInputTap(), processor.getPublishedSampleRate()))
        write (seconds, tuner);
}

void TunerLog::follow (const TunerAnalysis& editorTuner, double seconds)
{
    // The count marks a new detection, not the pitch, so a steady note still gets a row for each
    // one.
    if (editorTuner.detectionCount() == detectionsLogged)
        return;
    detectionsLogged = editorTuner.detectionCount();
    write (seconds, editorTuner);
}

void TunerLog::write (double seconds, const TunerAnalysis& analysis)
{
    // The write stands first in the ||, so rows are still tried after a failure, and the old flag
    // keeps a later success from hiding it.
    if (stream != nullptr)
        writeFailed = ! stream->writeText (row (seconds, analysis), false, false, nullptr) || writeFailed;
}

juce::String TunerLog::finish()
{
    if (stream == nullptr)
        return "cannot write " + target.getFullPathName() + ": the log was never opened";
    stream->flush();
    const bool failed = writeFailed || stream->getStatus().failed();
    // Closed before the move, as Windows does not move a file that is still open. A failed log
    // returns below without touching the target.
    stream.reset();
    if (failed)
        return "cannot write " + target.getFullPathName() + ": the disk refused the data";
    if (! temporary->overwriteTargetFileWithTemporary())
        return "cannot write " + target.getFullPathName() + ": could not move the finished file into place";
    return {};
}

juce::String TunerLog::header() { return "time_s,valid,frequency_hz,midi_note,note,cents,displayed_cents\n"; }

juce::String TunerLog::row (double seconds, const TunerAnalysis& tuner)
{
    juce::String line (seconds, 4);
    // Without a reading the row keeps its seven columns: 1.5 s gives 1.5000,0,,,--,,
    if (! tuner.hasReading())
        return line + ",0,,,--,,\n";

    const auto& reading = tuner.heldReading();
    return line << ",1," << juce::String (reading.frequency, 2) << "," << reading.nearest << ","
                << noteNameWithOctave (reading.nearest).c_str() << "," << juce::String (reading.cents, 2) << ","
                << juce::String (tuner.displayedCents(), 2) << "\n";
}

} // namespace vrig
