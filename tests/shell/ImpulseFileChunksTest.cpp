// Impulse files whose metadata chunks claim more than the file holds, or
// carry XML nested beyond any real file: refused before the framework's
// reader opens them (which would allocate by the claim, or overflow the
// stack parsing the XML), with what is wrong; well-formed metadata loads.
#include "ImpulseTestFiles.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;
using namespace vrig::test;

namespace
{
struct Chunk
{
    std::string id, body;
    int64_t claimed = -1; // the length the header gives; -1: the body's
};

void writeLength (juce::MemoryOutputStream& out, uint32_t length, bool bigEndian)
{
    if (bigEndian)
        out.writeIntBigEndian ((int) length);
    else
        out.writeInt ((int) length);
}

std::string fileBytes (const char* kind, const char* form, const std::vector<Chunk>& chunks, bool bigEndian)
{
    juce::MemoryOutputStream body;
    for (const auto& c : chunks)
    {
        body.write (c.id.data(), 4);
        writeLength (body, (uint32_t) (c.claimed < 0 ? (int64_t) c.body.size() : c.claimed), bigEndian);
        body.write (c.body.data(), c.body.size());
        if (c.body.size() % 2 != 0)
            body.writeByte (0);
    }
    juce::MemoryOutputStream out;
    out.write (kind, 4);
    writeLength (out, (uint32_t) (4 + body.getDataSize()), bigEndian);
    out.write (form, 4);
    out << body;
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::string littleEndian (uint32_t v, int bytes)
{
    std::string s;
    for (int b = 0; b < bytes; ++b)
        s += (char) ((v >> (8 * b)) & 0xff);
    return s;
}

std::string bigEndian (uint32_t v, int bytes)
{
    std::string s;
    for (int b = bytes - 1; b >= 0; --b)
        s += (char) ((v >> (8 * b)) & 0xff);
    return s;
}

// 16-bit mono at 48 kHz, 400 frames of a soft decay.
std::string audio16 (bool bigEndianSamples)
{
    std::string s;
    for (int i = 0; i < 400; ++i)
    {
        const auto v = (uint32_t) (uint16_t) (int16_t) (8000.0 * std::exp (-0.01 * i));
        s += bigEndianSamples ? bigEndian (v, 2) : littleEndian (v, 2);
    }
    return s;
}

std::string wav (std::vector<Chunk> metadata)
{
    const std::string format = littleEndian (1, 2) + littleEndian (1, 2) + littleEndian (48000, 4)
        + littleEndian (96000, 4) + littleEndian (2, 2) + littleEndian (16, 2);
    std::vector<Chunk> chunks { { "fmt ", format } };
    chunks.insert (chunks.end(), metadata.begin(), metadata.end());
    chunks.push_back ({ "data", audio16 (false) });
    return fileBytes ("RIFF", "WAVE", chunks, false);
}

std::string aiff (std::vector<Chunk> metadata)
{
    // 48000 as an 80-bit extended float: exponent 16383 + 15, mantissa 0xBB80 << 48.
    const std::string rate = bigEndian (0x400e, 2) + bigEndian (0xbb800000, 4) + bigEndian (0, 4);
    std::vector<Chunk> chunks { { "COMM", bigEndian (1, 2) + bigEndian (400, 4) + bigEndian (16, 2) + rate } };
    chunks.insert (chunks.end(), metadata.begin(), metadata.end());
    chunks.push_back ({ "SSND", bigEndian (0, 4) + bigEndian (0, 4) + audio16 (true) });
    return fileBytes ("FORM", "AIFF", chunks, true);
}

std::string nestedXml (int levels)
{
    std::string s = "<BWFXML>";
    for (int i = 0; i < levels; ++i)
        s += "<a>";
    return s;
}

juce::File write (const juce::File& file, const std::string& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}
} // namespace

TEST (ImpulseFileChunks, MetadataBeyondAnyRealFileIsRefusedBeforeTheReaderOpensIt)
{
    ScratchFolder dir;
    const std::string ixml = "<?xml version=\"1.0\"?><BWFXML><PROJECT>Cab &amp; mic</PROJECT></BWFXML>";
    // One marker: its number, position and name (a Pascal string padded to even).
    const std::string marker = bigEndian (1, 2) + bigEndian (1, 2) + bigEndian (0, 4) + std::string ("\x04name\0", 6);
    struct Case
    {
        juce::File file;
        const char* message; // empty: it loads
    };
    const Case cases[] {
        { write (dir / "tagged.wav", wav ({ { "bext", std::string (602, ' ') }, { "iXML", ixml } })), "" },
        { write (dir / "tagged.aif", aiff ({ { "MARK", marker }, { "INST", std::string (20, '\0') } })), "" },
        { write (dir / "bext.wav", wav ({ { "bext", "", 0xfffffff0 } })),
          "Could not read bext.wav: its bext chunk claims 4294967280 bytes, more than the file holds" },
        { write (dir / "cue.wav", wav ({ { "cue ", "", 0x7fffffff } })),
          "Could not read cue.wav: its cue chunk claims 2147483647 bytes, more than the file holds" },
        { write (dir / "deep.wav", wav ({ { "iXML", nestedXml (100000) } })),
          "Could not read deep.wav: its iXML metadata is nested more than 32 levels deep, deeper than any real file" },
        { write (dir / "deep axml.wav", wav ({ { "axml", nestedXml (100000) } })),
          "Could not read deep axml.wav: its axml metadata is nested more than 32 levels deep, deeper than any "
          "real file" },
        { write (dir / "inst.aif", aiff ({ { "INST", "", 0xfffffff0 } })),
          "Could not read inst.aif: its INST chunk claims 4294967280 bytes, more than the file holds" },
        { write (dir / "marks.aif", aiff ({ { "MARK", bigEndian (65535, 2) } })),
          "Could not read marks.aif: its MARK chunk claims 65535 markers, more than the file holds" },
        { write (dir / "comments.aif", aiff ({ { "COMT", bigEndian (65535, 2) } })),
          "Could not read comments.aif: its COMT chunk claims 65535 comments, more than the file holds" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        RigmontProcessor p;
        AllocationGuard guard;
        EXPECT_EQ (p.loadImpulseFile (0, c.file), c.message);
        // No request grows with what a header claims: a few kilobytes of
        // file never cost more than a small multiple of themselves.
        EXPECT_LT (guard.largestRequest(), (size_t) (16 * c.file.getSize() + 65536));
        EXPECT_EQ (p.getCabinetImpulses().getSlot (0).samples.size(), juce::String (c.message).isEmpty() ? 400u : 0u);
    }
}

TEST (ImpulseFileChunks, AShortFileClaimingLongAudioReadsNoMoreThanItHolds)
{
    ScratchFolder dir;
    // Eight channels of 32-bit float at 384 kHz claimed for two seconds (24 MB),
    // in a file of a few kilobytes.
    auto w = RawWav::floats (std::vector<float> (4000, 0.25f));
    w.channels = 8;
    w.sampleRate = 384000;
    w.claimedDataBytes = 2 * 384000 * 8 * 4;
    const auto file = w.writeTo (dir / "claims.wav");

    RigmontProcessor p;
    AllocationGuard guard;
    EXPECT_EQ (p.loadImpulseFile (0, file), "Could not read claims.wav"); // holds less than the cabinet keeps
    EXPECT_LT (guard.largestRequest(), (size_t) (16 * file.getSize() + 65536));
}
