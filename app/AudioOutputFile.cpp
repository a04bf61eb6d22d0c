/*
 * Streams rendered audio into a WAV, AIFF or FLAC file by way of a temporary file that replaces
 * the target at the end. A small table drives the choice: the extension picks a row, and the row
 * gives the sample sizes allowed, the default size and the JUCE format. open() must succeed before
 * write() accepts samples, and finish() must follow for the target to change. A 32-bit float WAV
 * takes one more step in finish(), which rewrites its header once the writer has closed the file.
 */
#include "AudioOutputFile.h"

#include <algorithm>
#include <array>

namespace vrig
{
namespace
{
struct OutputFormat
{
    // makeFormat() and open() compare this text, so it selects the writer as well as appearing in
    // messages.
    const char* name;
    std::vector<juce::String> extensions;
    std::vector<int> bits; // 32 is float
    int defaultBits;
};

const std::array<OutputFormat, 3>& outputFormats()
{
    // formatFor() hands out pointers into this table; being static, it stays alive after the call
    // returns.
    static const std::array<OutputFormat, 3> formats { {
        { "WAV", { ".wav" }, { 16, 24, 32 }, 32 },
        { "AIFF", { ".aif", ".aiff" }, { 16, 24 }, 24 },
        { "FLAC", { ".flac" }, { 16, 24 }, 24 },
    } };
    return formats;
}

const OutputFormat* formatFor (const juce::File& file)
{
    // Lower-casing lets "TAKE.WAV" match ".wav". A name without an extension gives an empty
    // string, which matches no row and ends in null.
    const auto extension = file.getFileExtension().toLowerCase();
    for (const auto& format : outputFormats())
        if (std::find (format.extensions.begin(), format.extensions.end(), extension) != format.extensions.end())
            return &format;
    return nullptr;
}

std::unique_ptr<juce::AudioFormat> makeFormat (const OutputFormat& format)
{
    const juce::String name (format.name);
    if (name == "AIFF")
        return std::make_unique<juce::AiffAudioFormat>();
    if (name == "FLAC")
        return std::make_unique<juce::FlacAudioFormat>();
    // WAV is what remains after the two tests, so a new row in the table needs its own test above
    // or it would be written as WAV.
    return std::make_unique<juce::WavAudioFormat>();
}

juce::String cannotWrite (const juce::File& target, const juce::String& why)
{
    return "cannot write " + target.getFullPathName() + ": " + why;
}
} // namespace

juce::String checkOutputFormat (const juce::File& target, std::optional<int> bits)
{
    const auto* format = formatFor (target);
    if (format == nullptr)
        return "output: " + target.getFullPathName()
            + " is not a file type this program writes (.wav, .aif, .aiff or .flac)";
    // With no size given this test is skipped, since open() then takes the row's default. 32 with
    // .flac is refused because that row lists 16 and 24.
    if (bits && std::find (format->bits.begin(), format->bits.end(), *bits) == format->bits.end())
        return "--bits " + juce::String (*bits) + " is float, which " + format->name + " does not hold; " + format->name
            + " takes --bits 16 or 24";
    return {};
}

// Members are destroyed in reverse order of declaration, so the writer closes its file before the
// TemporaryFile deletes it. A render dropped before finish() therefore leaves the target
// untouched.
AudioOutputFile::~AudioOutputFile() = default;

juce::String AudioOutputFile::open (const juce::File& file, double sampleRate, int channels, std::optional<int> bits)
{
    target = file;
    if (auto error = checkOutputFormat (target, bits); error.isNotEmpty())
        return error;
    // The check above has already found a row for this extension, so the pointer cannot be null
    // here.
    const auto& format = *formatFor (target);
    const int sampleBits = bits.value_or (format.defaultBits);
    // A .wav with no size given defaults to 32 and sets this; a .wav at 24 bits does not.
    floatWav = juce::String (format.name) == "WAV" && sampleBits == 32;

    temporary = std::make_unique<juce::TemporaryFile> (target);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! stream->openedOk())
        return cannotWrite (target, stream->getStatus().getErrorMessage());
    // The writer owns the stream only once it has been created. Until the null test has passed,
    // the unique_ptr keeps it, so a refused channel count or rate does not leak the open file.
    writer.reset (
        makeFormat (format)->createWriterFor (stream.get(), sampleRate, (unsigned int) channels, sampleBits, {}, 0));
    if (writer == nullptr)
        return cannotWrite (target,
                            juce::String ("no ") + format.name + " writer for " + juce::String (channels)
                                + " channels at " + juce::String (sampleRate) + " Hz");
    stream.release(); // the writer owns it now
    return {};
}

// Returns false before open() has succeeded and after finish(), because the writer is null at both
// times.
bool AudioOutputFile::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, numSamples);
}

juce::String AudioOutputFile::finish()
{
    if (writer == nullptr)
        return cannotWrite (target, "the file was never opened");
    writer.reset(); // flushes and closes the file
    if (floatWav)
        completeFloatWavHeader (temporary->getFile());
    if (! temporary->overwriteTargetFileWithTemporary())
        return cannotWrite (target, "could not move the finished file into place");
    return {};
}

bool completeFloatWavHeader (const juce::File& file)
{
    // JUCE's layout: RIFF, WAVE, a JUNK chunk of 52 bytes (room for an RF64
    // header), fmt of 16 bytes with format 3 (IEEE float), then data at 96.
    constexpr int headerBytes = 96;
    // 104 bytes in all: the "data" tag lies at 96 and its size at 100.
    juce::MemoryBlock head (headerBytes + 8); // and the data chunk's size
    {
        // The inner scope closes this stream before the file is opened again for writing. A file
        // shorter than 104 bytes fails the read and is left alone.
        juce::FileInputStream in (file);
        if (! in.openedOk() || in.read (head.getData(), (int) head.getSize()) != (int) head.getSize())
            return false;
    }
    const auto* bytes = static_cast<const char*> (head.getData());
    const auto readU32 = [bytes] (int at) { return juce::ByteOrder::littleEndianInt (bytes + at); };
    const auto readU16 = [bytes] (int at) { return juce::ByteOrder::littleEndianShort (bytes + at); };
    const auto isTag = [bytes] (int at, const char* tag) { return std::memcmp (bytes + at, tag, 4) == 0; };
    // The fixed offsets used below hold for this layout alone, so a mismatch returns before a byte
    // is written.
    if (! isTag (0, "RIFF") || ! isTag (8, "WAVE") || ! isTag (12, "JUNK") || readU32 (16) != 52 || ! isTag (72, "fmt ")
        || readU32 (76) != 16 || readU16 (80) != 3 || ! isTag (96, "data"))
        return false;

    const juce::uint16 blockAlign = readU16 (92);
    // One frame is a sample for each channel: stereo float has a block align of 8, so 800 data
    // bytes make 100 frames. A block align of 0 gives 0 frames instead of a division by zero.
    const juce::uint32 frames = blockAlign > 0 ? readU32 (100) / blockAlign : 0;

    // JUNK shrinks to 38 bytes; fmt grows to 18 (cbSize 0); fact holds the
    // frame count. 12 + (8 + 38) + (8 + 18) + (8 + 4) = 96: data stays put.
    juce::MemoryOutputStream out;
    out.write ("JUNK", 4);
    out.writeInt (38);
    out.writeRepeatedByte (0, 38);
    out.write ("fmt ", 4);
    out.writeInt (18);
    out.write (bytes + 80, 16); // format tag, channels, rate, bytes per second, block align, bits
    out.writeShort (0);         // cbSize: no extension follows
    out.write ("fact", 4);
    out.writeInt (4);
    out.writeInt ((int) frames);
    jassert (out.getDataSize() == headerBytes - 12);

    // The 84 new bytes start at 12 and end just before the data tag at 96. The file keeps its
    // length, so the RIFF and data sizes already in it stay right.
    juce::FileOutputStream patch (file); // opens at the end, truncating nothing
    if (! patch.openedOk() || ! patch.setPosition (12) || ! patch.write (out.getData(), out.getDataSize()))
        return false;
    patch.flush();
    return ! patch.getStatus().failed();
}

} // namespace vrig
