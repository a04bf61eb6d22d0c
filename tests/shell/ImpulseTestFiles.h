#pragma once
// Impulse files for the tests: well-formed ones written by the framework's
// own writers, and hand-made WAV bytes for headers no writer would produce.
#include "shell/RigmontProcessor.h"
#include "support/ParameterHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <vector>

namespace vrig::test
{

// A scratch folder that lives as long as the object.
struct ScratchFolder
{
    juce::TemporaryFile holder;
    juce::File folder;

    ScratchFolder() : folder (holder.getFile()) { folder.createDirectory(); }
    ~ScratchFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }
};

// Writes audio with the format the file's extension names (wav, aif, flac).
inline juce::File writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return file;
}

inline juce::File writeMono (const juce::File& file, const std::vector<float>& samples, double rate, int bits = 32)
{
    juce::AudioBuffer<float> audio (1, (int) samples.size());
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, samples[(size_t) i]);
    return writeAudioFile (file, audio, rate, bits);
}

// A RIFF/WAVE file from its header fields and the data bytes actually
// present; claimedDataBytes is what the data chunk says it holds.
struct RawWav
{
    uint16_t formatTag = 1; // 1 PCM, 3 float
    uint16_t channels = 1;
    uint32_t sampleRate = 48000;
    uint16_t bits = 16;
    std::vector<uint8_t> data;
    int64_t claimedDataBytes = -1; // -1: the real size

    juce::File writeTo (const juce::File& file) const
    {
        juce::MemoryOutputStream out;
        const auto frameBytes = (uint16_t) (channels * bits / 8);
        const auto claimed = (uint32_t) (claimedDataBytes < 0 ? (int64_t) data.size() : claimedDataBytes);
        out.write ("RIFF", 4);
        out.writeInt ((int) (4 + 8 + 16 + 8 + data.size()));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort ((short) formatTag);
        out.writeShort ((short) channels);
        out.writeInt ((int) sampleRate);
        out.writeInt ((int) (sampleRate * frameBytes));
        out.writeShort ((short) frameBytes);
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt ((int) claimed);
        out.write (data.data(), data.size());
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    static RawWav floats (const std::vector<float>& samples)
    {
        RawWav w;
        w.formatTag = 3;
        w.bits = 32;
        w.data.resize (samples.size() * 4);
        std::memcpy (w.data.data(), samples.data(), w.data.size());
        return w;
    }

    static RawWav pcm16 (int frames, int channels = 1)
    {
        RawWav w;
        w.channels = (uint16_t) channels;
        w.data.assign ((size_t) (frames * channels * 2), 0x10);
        return w;
    }
};

} // namespace vrig::test
