/*
 * Checks that a file exists, holds bytes and is of the right kind before the processor loads it,
 * so each failure names its option and its own cause. Both loaders probe the file with the
 * processor's audio formats: one requires a match, the other refuses it.
 */
#include "RigFiles.h"

#include "RunFiles.h"

namespace vrig
{
namespace
{
// Getting a reader is the whole test; the temporary unique_ptr deletes it again at once.
bool opensAsAudio (RigmontProcessor& processor, const juce::File& file)
{
    return std::unique_ptr<juce::AudioFormatReader> (processor.getFormatManager().createReaderFor (file)) != nullptr;
}
} // namespace

juce::String loadImpulseOption (RigmontProcessor& processor, int slot, const juce::File& file)
{
    const juce::String option (slot == 0 ? "--ir-a" : "--ir-b");
    if (auto error = checkReadable ({ option, file }); error.isNotEmpty())
        return error;
    if (file.getSize() == 0)
        return option + ": " + file.getFullPathName() + " is empty";
    if (! opensAsAudio (processor, file))
        return option + ": " + file.getFullPathName() + " is not an audio file (WAV, AIFF, FLAC or Ogg Vorbis)";
    if (auto error = processor.loadImpulseFile (slot, file); error.isNotEmpty())
        return option + ": " + error;
    return {};
}

juce::String loadCaptureOption (RigmontProcessor& processor, const juce::File& file)
{
    if (auto error = checkReadable ({ "--capture", file }); error.isNotEmpty())
        return error;
    if (file.getSize() == 0)
        return "--capture: " + file.getFullPathName() + " is empty";
    // Tested before loading, so that an impulse response given to the wrong option is told where
    // it belongs.
    if (opensAsAudio (processor, file))
        return "--capture: " + file.getFullPathName()
            + " is an audio file, not a neural capture (.nam); impulse responses go to --ir-a or --ir-b";
    if (auto error = processor.loadCapture (file); error.isNotEmpty())
        return "--capture: " + error;
    return {};
}

} // namespace vrig
