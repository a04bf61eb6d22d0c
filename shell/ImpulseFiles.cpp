#include "shell/ImpulseFiles.h"

#include "cabinet/ImpulseResampler.h"
#include "shell/ImpulseFileChunks.h"

#include <cmath>

namespace vrig
{
namespace
{
// Uncompressed readers fill whatever a short read left with silence; this
// stream remembers that the file ended early, and how much it delivered
// until then, so that a cut-off file never loads padded with zeros.
class EndWatchingStream : public juce::InputStream
{
public:
    explicit EndWatchingStream (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

    int read (void* destination, int bytes) override
    {
        const int got = source->read (destination, bytes);
        if (got > 0)
            bytesDelivered += got;
        if (got < bytes)
            endedEarly = true;
        return got;
    }

    // Called once the header is read: from here on only samples are read.
    void startCounting()
    {
        endedEarly = false;
        bytesDelivered = 0;
    }
    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 position) override { return source->setPosition (position); }

    bool endedEarly = false;
    juce::int64 bytesDelivered = 0;

private:
    std::unique_ptr<juce::InputStream> source;
};

bool isUncompressed (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::WavAudioFormat*> (&format) != nullptr
        || dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr;
}

struct OpenedReader
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    EndWatchingStream* stream = nullptr; // owned by the reader
    bool uncompressed = false;
};

OpenedReader openReader (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (auto* format : formats)
    {
        if (! format->canHandleFile (file))
            continue;
        auto fileStream = file.createInputStream();
        if (fileStream == nullptr)
            continue;
        auto* watched = new EndWatchingStream (std::move (fileStream));
        if (auto* reader = format->createReaderFor (watched, true))
            return { std::unique_ptr<juce::AudioFormatReader> (reader), watched, isUncompressed (*format) };
    }
    return {};
}

// Frame layouts the readers can actually deliver; anything else comes from
// a damaged or hostile header.
bool isUsableLayout (const juce::AudioFormatReader& r)
{
    return r.numChannels >= 1 && r.numChannels <= (unsigned int) maximumImpulseFileChannels && r.bitsPerSample >= 8
        && r.bitsPerSample <= 64 && r.sampleRate >= minimumImpulseFileRate && r.sampleRate <= maximumImpulseFileRate;
}

juce::int64 frameBytesOf (const juce::AudioFormatReader& reader)
{
    return (juce::int64) reader.numChannels * reader.bitsPerSample / 8;
}

// Reads n frames and averages the channels, a block at a time so that a
// many-channel file needs no more than one block per channel.
bool readMono (juce::AudioFormatReader& reader, int n, std::vector<float>& mono)
{
    const int blockFrames = juce::jmin (4096, n);
    const int channels = (int) reader.numChannels;
    juce::AudioBuffer<float> block (channels, blockFrames);
    mono.assign ((size_t) n, 0.0f);

    for (int start = 0; start < n; start += blockFrames)
    {
        const int count = juce::jmin (blockFrames, n - start);
        if (! reader.read (block.getArrayOfWritePointers(), channels, start, count))
            return false;
        for (int i = 0; i < count; ++i)
        {
            double sum = 0.0;
            for (int ch = 0; ch < channels; ++ch)
                sum += block.getSample (ch, i);
            const auto mean = (float) (sum / channels);
            // A NaN or infinite sample would poison every later stage.
            if (! std::isfinite (mean))
                return false;
            mono[(size_t) (start + i)] = mean;
        }
    }
    return true;
}

// The frames an uncompressed file really held of the `asked` read (fewer
// than its header's `claimed` when the file is too short for them), or -1
// when the kept part of the impulse is incomplete.
juce::int64 framesHeld (const juce::AudioFormatReader& reader, const EndWatchingStream& stream, juce::int64 asked,
                        juce::int64 claimed)
{
    if (! stream.endedEarly && asked == claimed)
        return claimed;
    const auto held = juce::jmin (asked, stream.bytesDelivered / frameBytesOf (reader));
    return held >= juce::jmin (claimed, impulseFramesKept (reader.sampleRate)) ? held : -1;
}
} // namespace

juce::int64 impulseFramesKept (double fileRate)
{
    return (juce::int64) std::ceil (keptImpulseSeconds * fileRate) + resampleHalfWidth (fileRate, lowestEngineRate);
}

juce::String impulseDisplayName (const juce::File& file) { return file.getFileNameWithoutExtension(); }

juce::String readImpulseFile (juce::AudioFormatManager& formats, const juce::File& file, ImpulseFileAudio& result)
{
    const auto fileName = file.getFileName();
    const auto unreadable = "Could not read " + fileName;

    if (auto in = file.createInputStream(); in != nullptr)
        if (const auto problem = checkImpulseFileChunks (*in); problem.isNotEmpty())
            return unreadable + ": " + problem;

    auto opened = openReader (formats, file);
    if (opened.reader == nullptr)
        return unreadable;
    auto& reader = *opened.reader;

    const double rate = reader.sampleRate;
    juce::int64 n = 0;
    if (rate > 0.0 && reader.lengthInSamples > 0)
        n = juce::jmin (reader.lengthInSamples,
                        (juce::int64) (maximumImpulseFileSeconds * juce::jmin (rate, maximumImpulseFileRate)));
    if (n <= 0)
        return fileName + " is empty";
    if (! isUsableLayout (reader))
        return unreadable;

    // An uncompressed file holds no more frames than its bytes allow, whatever
    // its header claims: what is read stays a small multiple of the file.
    // (Compressed audio is bounded by the two seconds alone.)
    juce::int64 frames = n;
    if (opened.uncompressed)
        frames = juce::jmin (n, file.getSize() / frameBytesOf (reader));

    opened.stream->startCounting();
    std::vector<float> mono;
    if (frames <= 0 || ! readMono (reader, (int) frames, mono))
        return unreadable;
    if (opened.uncompressed)
    {
        const auto held = framesHeld (reader, *opened.stream, frames, n);
        if (held < 0)
            return unreadable;
        mono.resize ((size_t) held);
    }

    result.samples = std::move (mono);
    result.sampleRate = rate;
    return {};
}

} // namespace vrig
