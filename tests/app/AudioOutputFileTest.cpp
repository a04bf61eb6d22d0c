// The header a 32-bit float WAV gets after JUCE's writer: completed in the
// room of JUCE's padding, the samples untouched; other files left alone.
#include "app/AudioOutputFile.h"

#include "support/RenderFolderTest.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
class FloatWavHeader : public vrig::test::RenderFolderTest
{
protected:
    juce::File writeWav (const char* name, int bits)
    {
        juce::AudioBuffer<float> audio (2, 1001);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.001f * (float) i), audio.setSample (1, i, -0.0005f * (float) i);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file (name)), 44100.0, 2, bits, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file (name);
    }

    static juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock bytes;
        f.loadFileAsData (bytes);
        return bytes;
    }
};
} // namespace

TEST_F (FloatWavHeader, CompletesJucesFloatHeaderOnceAndKeepsTheSamples)
{
    const auto wav = writeWav ("float.wav", 32);
    const auto before = bytesOf (wav);
    ASSERT_TRUE (completeFloatWavHeader (wav));
    const auto after = bytesOf (wav);

    ASSERT_EQ (after.getSize(), before.getSize());
    const auto* b = static_cast<const char*> (before.getData());
    const auto* a = static_cast<const char*> (after.getData());
    EXPECT_EQ (std::memcmp (a, b, 12), 0);                              // RIFF, its size, WAVE
    EXPECT_EQ (std::memcmp (a + 96, b + 96, before.getSize() - 96), 0); // data and the samples
    EXPECT_EQ (juce::String (a + 58, 4), "fmt ");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (a + 62), 18u);
    EXPECT_EQ (std::memcmp (a + 66, b + 80, 16), 0);            // format fields as they were
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (a + 82), 0); // cbSize
    EXPECT_EQ (juce::String (a + 84, 4), "fact");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (a + 92), 1001u);

    // A second pass finds a layout it does not know and changes nothing.
    EXPECT_FALSE (completeFloatWavHeader (wav));
    EXPECT_TRUE (bytesOf (wav) == after);
}

TEST_F (FloatWavHeader, LeavesAnythingElseAsItWas)
{
    const juce::File files[] { writeWav ("pcm16.wav", 16), writeWav ("pcm24.wav", 24), file ("short.wav"),
                               file ("text.wav") };
    files[2].replaceWithText ("RIFF");
    files[3].replaceWithText (juce::String::repeatedString ("not a wav ", 20));
    for (const auto& f : files)
    {
        const auto before = bytesOf (f);
        EXPECT_FALSE (completeFloatWavHeader (f)) << f.getFileName();
        EXPECT_TRUE (bytesOf (f) == before) << f.getFileName();
    }
}
