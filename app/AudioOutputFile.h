#pragma once
// The renderer's output file: its format follows the extension (WAV, AIFF
// or FLAC through JUCE's writers), it is written beside the target and moves
// into place only when complete, so a failed render leaves an existing file
// as it was.
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace vrig
{

// "" when the file's extension names a format the renderer writes and that
// format holds the sample size (16, 24 or 32-bit float; nothing: the
// format's own default); else the message that refuses it.
juce::String checkOutputFormat (const juce::File& target, std::optional<int> bits);

class AudioOutputFile
{
public:
    AudioOutputFile() = default;
    ~AudioOutputFile();
    AudioOutputFile (const AudioOutputFile&) = delete;
    AudioOutputFile& operator= (const AudioOutputFile&) = delete;

    // Returns an error message, or "" when the file is ready for samples.
    juce::String open (const juce::File& target, double sampleRate, int channels, std::optional<int> bits);
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);
    // Closes the file and puts it in the target's place; returns an error
    // message or "".
    juce::String finish();

private:
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool floatWav = false;
};

// Gives a 32-bit float WAV as JUCE writes it (a 16-byte fmt chunk, which
// readers take for a damaged header in a non-PCM file) the full header:
// fmt with its cbSize and a fact chunk, in the room of JUCE's padding, so
// the samples do not move. False when the file is not laid out that way
// (an RF64 file, say); it is then left as it was.
bool completeFloatWavHeader (const juce::File& file);

} // namespace vrig
