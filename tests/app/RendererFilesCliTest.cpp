// rigmont-render and the files it is given: it never writes over a file it
// reads or writes one file twice, says the same thing about the same fault
// whichever option named the file, and writes the output in the format its
// extension names.
#include "support/CaptureFileWriter.h"
#include "support/RenderFolderTest.h"
#include "support/RenderProgram.h"
#include "support/StateTestSupport.h"

#include "neural/TrainerLayouts.h"

#include <gtest/gtest.h>

#include <map>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Checks how the renderer treats the files named on its command line. SetUp fills the folder with
// one small file of each kind, the tests pass those paths in wrong or right roles, and
// expectRefused compares the whole folder before and after a run that must fail. Most refusals are
// kept as tables of arguments and expected text, so a new rule usually needs only a new row. The
// last two tests cover runs that succeed: they reopen the output, one through JUCE's readers and
// one byte by byte with chunksOf.
class RendererFiles : public RenderFolderTest
{
protected:
    void SetUp() override
    {
        // The 0.2 s at 48 kHz are the 9600 frames that the format tests below expect in their
        // output. Changing either number means changing those too.
        writeSineFile (file ("di.wav"), 220.0, 48000.0, 0.2);
        writeSineFile (file ("ir.wav"), 1000.0, 48000.0, 0.05);
        RigmontProcessor p;
        // A state saved by a real processor, so a case that uses it is refused for the clash of
        // paths and not for its content.
        const auto blob = saveState (p);
        file ("start.state").replaceWithData (blob.getData(), blob.getSize());
        auto blueprint = trainerWaveNet (TrainerSize::nano);
        fillRandomWeights (blueprint, 5);
        file ("amp.nam").replaceWithText (captureJson (blueprint, "{}"));
        file ("notes.txt").replaceWithText ("not audio, not a state, not a preset");
        // Well-formed XML with a preset's extension but another root element, so it can only be
        // turned down by what it holds.
        file ("junk.vrig").replaceWithText ("<Other/>");
        file ("sub").createDirectory();
    }

    juce::String path (const char* name) const { return file (name).getFullPathName(); }

    // Every file under the folder with its bytes.
    std::map<juce::String, juce::MemoryBlock> contents() const
    {
        // Keys are paths relative to the folder, subfolders included. Indexing the map adds an
        // entry even for a file without bytes, so an empty file that appears is noticed too. An
        // empty folder would not be.
        std::map<juce::String, juce::MemoryBlock> all;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
            f.loadFileAsData (all[f.getRelativePathFrom (folder)]);
        return all;
    }

    // The run fails with one line that holds the text, and changes no file.
    void expectRefused (const juce::StringArray& args, const juce::String& text)
    {
        SCOPED_TRACE (args.joinIntoString (" "));
        // Taken right before the run, so a test may add files of its own, such as a link, and they
        // count as already there.
        const auto before = contents();
        const auto run = runRenderer (args);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.startsWith ("rigmont-render: ")) << run.output;
        EXPECT_TRUE (run.output.contains (text)) << run.output;
        // The final line break is trimmed first, as it would otherwise count as the start of a
        // second line.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        // Comparing the maps covers names and bytes at once: an overwritten input, a half-written
        // output and a deleted file all show up here.
        EXPECT_TRUE (contents() == before) << "a file changed, appeared or went";
    }
};

// Where one chunk of a RIFF file lies. The offset counts from the start of the file, so it can be
// added straight to the file's first byte.
struct WavChunk
{
    juce::String tag;
    size_t offset = 0, size = 0; // of the chunk's body
};

std::vector<WavChunk> chunksOf (const juce::MemoryBlock& bytes)
{
    std::vector<WavChunk> chunks;
    const auto* data = static_cast<const char*> (bytes.getData());
    // The first 12 bytes are RIFF, the size and WAVE. A chunk header takes 8 more, so the walk
    // ends when fewer than 8 bytes remain.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (data + at + 4);
        chunks.push_back ({ juce::String (data + at, 4), at + 8, size });
        // Chunks start at even offsets, and the padding byte after an odd size is not part of that
        // size. A body of 18 bytes with its header at 12 starts at 20 and leads to 38; one of 5
        // bytes would be followed by one byte of padding.
        at += 8 + size + (size & 1);
    }
    return chunks;
}
} // namespace

TEST_F (RendererFiles, NoFileWrittenIsAFileReadOrAnotherFileWritten)
{
    struct Case
    {
        juce::StringArray args;
        juce::String said;
    };
    const auto di = path ("di.wav");
    // Each row gives one file two roles. The path through sub/.. is spelt differently but is the
    // same file, so comparing the text of the arguments would not be enough. same.wav and x.png do
    // not exist yet, so two outputs must be found equal without a file on disk.
    const Case cases[] {
        { { di, di }, "output: " + di + " is the same file as the input; choose another file" },
        { { di, path ("sub") + "/../di.wav" }, "is the same file as the input" },
        { { di, path ("out.wav"), "--tuner-log", di }, "--tuner-log: " + di + " is the same file as the input" },
        { { di, path ("same.wav"), "--tuner-log", path ("same.wav") }, "is the same file as the output" },
        { { "--state", path ("start.state"), "--save-state", path ("start.state") },
          "--save-state: " + path ("start.state") + " is the same file as the --state" },
        { { "--ir-a", path ("ir.wav"), di, path ("ir.wav") },
          "output: " + path ("ir.wav") + " is the same file as the --ir-a" },
        { { "--ir-b", path ("ir.wav"), "--save-state", path ("ir.wav") }, "is the same file as the --ir-b" },
        { { "--capture", path ("amp.nam"), "--save-state", path ("amp.nam") }, "is the same file as the --capture" },
        { { "--preset", path ("junk.vrig"), "--save-state", path ("junk.vrig") }, "is the same file as the --preset" },
        { { di, path ("out.wav"), "--snapshot", di.replace (".wav", ".png"), "--layout", di },
          "--layout: " + di + " is the same file as the input" },
        { { "--snapshot", path ("x.png"), "--layout", path ("x.png") },
          "--layout: " + path ("x.png") + " is the same file as the --snapshot" },
    };
    for (const auto& c : cases)
        expectRefused (c.args, c.said);

    // A link is followed to what it names.
    const auto link = file ("link.wav");
    // Creating a link can fail, as on Windows without the right to do so, and the case is then
    // passed over. The message shows the link as typed and, in brackets, the input it leads to.
    if (file ("di.wav").createSymbolicLink (link, false))
        expectRefused ({ di, link.getFullPathName() }, "is the same file as the input (" + di + ")");
}

TEST_F (RendererFiles, EveryOptionSaysTheSameAboutTheSameFault)
{
    struct Case
    {
        juce::StringArray args;
        juce::String said;
    };
    // None of the refused runs may create out.wav or the state file s; expectRefused would see
    // either as a new file.
    const auto missing = path ("missing.wav"), dir = path ("sub"), out = path ("out.wav");
    // The start of a message names the option, or input and output for the plain arguments, and
    // the rest is the same wording for the same fault. The row with both notes.txt and
    // --save-state checks order as well: the input is examined before the state is written.
    const Case cases[] {
        // A file that is not there, whatever the option.
        { { missing, out }, "input: " + missing + " not found" },
        { { "--ir-a", missing, "--save-state", path ("s") }, "--ir-a: " + missing + " not found" },
        { { "--capture", missing, "--save-state", path ("s") }, "--capture: " + missing + " not found" },
        { { "--state", missing, "--save-state", path ("s") }, "--state: " + missing + " not found" },
        { { "--preset", path ("missing.vrig"), "--save-state", path ("s") },
          "--preset: " + path ("missing.vrig") + " not found" },
        // A folder in a file's place.
        { { dir, out }, "input: " + dir + " is a folder" },
        { { "--ir-b", dir, "--save-state", path ("s") }, "--ir-b: " + dir + " is a folder" },
        { { "--state", dir, "--save-state", path ("s") }, "--state: " + dir + " is a folder" },
        { { path ("di.wav"), dir }, "output: " + dir + " is a folder" },
        { { "--save-state", dir }, "--save-state: " + dir + " is a folder" },
        { { "--snapshot", dir + "/x.png", "--layout", dir }, "--layout: " + dir + " is a folder" },
        { { path ("di.wav"), path ("no/such/out.wav") }, "is in a folder that does not exist" },
        // A file of another kind says what it is not.
        // (before anything is saved)
        { { path ("notes.txt"), out, "--save-state", path ("s") },
          "input: " + path ("notes.txt") + " is not an audio file" },
        { { "--ir-a", path ("amp.nam"), "--save-state", path ("s") },
          "--ir-a: " + path ("amp.nam") + " is not an audio file (WAV, AIFF, FLAC or Ogg Vorbis)" },
        { { "--capture", path ("ir.wav"), "--save-state", path ("s") },
          "--capture: " + path ("ir.wav") + " is an audio file, not a neural capture (.nam)" },
        { { "--state", path ("notes.txt"), "--save-state", path ("s") }, "is not a Velmor-Rigmont state" },
        { { "--preset", path ("junk.vrig"), "--save-state", path ("s") }, "is not a Velmor-Rigmont preset" },
        // Options.
        { { "-x", path ("di.wav"), out }, "unknown option -x" },
        { { "--loud", path ("di.wav"), out }, "unknown option --loud" },
    };
    for (const auto& c : cases)
        expectRefused (c.args, c.said);

    // --bits has one message for every value it does not take.
    for (const char* bits : { "20", "64", "8", "x", "32.5" })
        expectRefused ({ "--bits", bits, path ("di.wav"), out },
                       "--bits expects 16, 24 or 32, not '" + juce::String (bits) + "'");
}

TEST_F (RendererFiles, TheOutputFormatFollowsTheExtension)
{
    struct Case
    {
        const char* name;
        // Leaving this null drops --bits from the command, so the row shows the depth the renderer
        // picks by itself.
        const char* bits; // nullptr: the format's own
        const char* format;
        unsigned int bitsWritten;
        bool floating;
    };
    // Left to itself the renderer writes 32-bit float to WAV and 24-bit integers to AIFF and FLAC.
    // The upper-case extension of c.WAV must be recognised like the lower-case one.
    const Case cases[] {
        { "a.wav", nullptr, "WAV file", 32, true }, { "b.wav", "16", "WAV file", 16, false },
        { "c.WAV", "24", "WAV file", 24, false },   { "d.aif", nullptr, "AIFF file", 24, false },
        { "e.aiff", "16", "AIFF file", 16, false }, { "f.flac", nullptr, "FLAC file", 24, false },
        { "g.flac", "16", "FLAC file", 16, false },
    };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With no tail the output has just the 9600 frames of di.wav, which is what the length
        // check below counts on.
        juce::StringArray args { "--tail", "0", path ("di.wav"), path (c.name) };
        if (c.bits != nullptr)
            args.addArray ({ "--bits", c.bits });
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file (c.name)));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.format);
        EXPECT_EQ (reader->bitsPerSample, c.bitsWritten);
        EXPECT_EQ (reader->usesFloatingPointData, c.floating);
        EXPECT_EQ (reader->lengthInSamples, 9600);
        EXPECT_EQ (reader->numChannels, 2u);
    }

    // A depth of 32 means float here, so it is valid for WAV but must be refused, not quietly
    // lowered, for the formats that hold integers.
    expectRefused ({ "--bits", "32", path ("di.wav"), path ("x.flac") },
                   "--bits 32 is float, which FLAC does not hold; FLAC takes --bits 16 or 24");
    expectRefused ({ "--bits", "32", path ("di.wav"), path ("x.aiff") }, "AIFF does not hold");
    // Only the last extension counts, so x.wav.txt is refused. Ogg is accepted for reading, as the
    // --ir-a message says, but not for writing.
    for (const char* name : { "x.mp3", "x.ogg", "x", "x.wav.txt" })
        expectRefused ({ path ("di.wav"), path (name) },
                       "output: " + path (name)
                           + " is not a file type this program writes (.wav, .aif, .aiff or .flac)");
    for (const char* name : { "x.gif", "x.bmp", "x" })
        expectRefused ({ "--snapshot", path (name) },
                       "--snapshot: " + path (name)
                           + " is not a picture type this program writes (.png, .jpg or .jpeg)");
}

TEST_F (RendererFiles, AFloatWavCarriesTheWholeFormatChunkAndTheFrameCount)
{
    // No --bits is given, so this is the default 32-bit float. One channel makes a frame 4 bytes,
    // which keeps the sizes below simple.
    const auto run = runRenderer ({ "--tail", "0", "--mono-out", path ("di.wav"), path ("float.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file ("float.wav").loadFileAsData (bytes));
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    ASSERT_EQ (juce::String (reinterpret_cast<const char*> (data), 4), "RIFF");
    // The size in the header leaves out the 8 bytes of the tag and the size field itself.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + 4), bytes.getSize() - 8);

    std::map<juce::String, WavChunk> chunks;
    for (const auto& chunk : chunksOf (bytes))
        chunks.emplace (chunk.tag, chunk);
    // These come before the map is indexed, because the [] operator would add an empty chunk for a
    // missing tag and the later reads would then start at offset 0.
    ASSERT_EQ (chunks.count ("fmt "), 1u);
    ASSERT_EQ (chunks.count ("fact"), 1u);
    ASSERT_EQ (chunks.count ("data"), 1u);

    // WAVE_FORMAT_IEEE_FLOAT, mono, 48 kHz, 4 bytes a frame, 32 bits, then
    // cbSize 0: the extension every non-PCM format chunk states.
    const auto& fmt = chunks["fmt "];
    // The 16 bytes of a plain format chunk and 2 for cbSize. It is an ASSERT because the last read
    // below needs bytes 16 and 17.
    ASSERT_EQ (fmt.size, 18u);
    const auto* f = data + fmt.offset;
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (f), 3);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (f + 2), 1);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (f + 4), 48000u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (f + 8), 48000u * 4);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (f + 12), 4);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (f + 14), 32);
    EXPECT_EQ (juce::ByteOrder::littleEndianShort (f + 16), 0);

    ASSERT_EQ (chunks["fact"].size, 4u);
    // Counts frames, not bytes: 9600 here against 38400 bytes in the data chunk.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (data + chunks["fact"].offset), 9600u);
    EXPECT_EQ (chunks["data"].size, 9600u * 4);
    // The data chunk must end the file exactly, with nothing after it. Its size is even, so no
    // padding byte comes into it.
    EXPECT_EQ (chunks["data"].offset + chunks["data"].size, bytes.getSize());

    // The samples are the ones a 16-byte header would have carried.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file ("float.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> audio (1, 9600);
    ASSERT_TRUE (reader->read (&audio, 0, 9600, 0, true, false));
    // Compares bits, not values, so any rounding or scaling on the way would fail. It works
    // because WAV floats are little-endian, as they are in memory on the machines this runs on.
    EXPECT_EQ (std::memcmp (audio.getReadPointer (0), data + chunks["data"].offset, 9600 * 4), 0);
}
