#include "shell/ImpulseFileChunks.h"

#include "shell/XmlShapeCheck.h"

namespace vrig
{
namespace
{
// Chunk lengths and positions are walked exactly as the readers walk them,
// so every header they act on is seen here. Walking on past where a reader
// stops only looks at more.
struct ChunkHeader
{
    juce::String id;
    juce::int64 bodyStart = 0;
    juce::uint64 length = 0;
};

juce::String idText (const char* bytes) { return juce::String (juce::CharPointer_ASCII (bytes), 4); }

class ChunkWalker
{
public:
    explicit ChunkWalker (juce::InputStream& s) : stream (s), size (s.getTotalLength()) {}

    juce::int64 fileSize() const noexcept { return size; }

    // Four bytes at a position, or false when fewer are there.
    bool readAt (juce::int64 position, char (&bytes)[4])
    {
        return position >= 0 && position + 4 <= size && stream.setPosition (position) && stream.read (bytes, 4) == 4;
    }

    bool headerAt (juce::int64 position, bool bigEndian, ChunkHeader& header)
    {
        char id[4], length[4];
        if (! readAt (position, id) || ! readAt (position + 4, length))
            return false;
        header.id = idText (id);
        header.bodyStart = position + 8;
        header.length = bigEndian ? juce::ByteOrder::bigEndianInt (length) : juce::ByteOrder::littleEndianInt (length);
        return true;
    }

    juce::int64 bytesAfter (const ChunkHeader& header) const noexcept { return size - header.bodyStart; }

    juce::MemoryBlock body (const ChunkHeader& header)
    {
        juce::MemoryBlock block;
        const auto length = (juce::int64) juce::jmin (header.length, (juce::uint64) bytesAfter (header));
        if (stream.setPosition (header.bodyStart))
            stream.readIntoMemoryBlock (block, (juce::pointer_sized_int) length);
        return block;
    }

    juce::int64 readInt64At (juce::int64 position)
    {
        char low[4], high[4];
        if (! readAt (position, low) || ! readAt (position + 4, high))
            return 0;
        return (juce::int64) (((juce::uint64) juce::ByteOrder::littleEndianInt (high) << 32)
                              | juce::ByteOrder::littleEndianInt (low));
    }

    juce::uint16 readBigEndianShortAt (juce::int64 position)
    {
        char bytes[4] {};
        if (position + 2 > size || ! stream.setPosition (position) || stream.read (bytes, 2) != 2)
            return 0;
        return juce::ByteOrder::bigEndianShort (bytes);
    }

private:
    juce::InputStream& stream;
    const juce::int64 size;
};

juce::String claimsTooMuch (const ChunkHeader& header, juce::uint64 claimed, const char* what)
{
    return "its " + header.id.trimEnd() + " chunk claims " + juce::String ((juce::int64) claimed) + " " + what
        + ", more than the file holds";
}

// What the WAV reader does with a chunk: copies of a structure made by the
// claimed length, XML it parses, or nothing that grows with the claim.
juce::String checkWavChunk (ChunkWalker& walker, const ChunkHeader& header)
{
    static const juce::StringArray allocatedByLength { "bext", "smpl", "inst", "INST", "cue " };
    if (allocatedByLength.contains (header.id) && header.length > (juce::uint64) walker.bytesAfter (header))
        return claimsTooMuch (header, header.length, "bytes");
    if (header.id == "axml" || header.id == "iXML")
    {
        const auto xml = walker.body (header);
        if (const auto problem = checkXmlShape ({ static_cast<const char*> (xml.getData()), xml.getSize() });
            ! problem.empty())
            return "its " + header.id + " metadata " + juce::String (problem);
    }
    return {};
}

juce::String checkWav (ChunkWalker& walker, bool rf64)
{
    juce::int64 position = 12;
    juce::int64 rf64DataLength = 0;
    ChunkHeader header;
    if (rf64)
    {
        // The 64-bit sizes come first; without them the reader reads no chunk.
        if (! walker.headerAt (position, false, header) || header.id != "ds64" || header.length < 28)
            return {};
        rf64DataLength = walker.readInt64At (header.bodyStart + 8);
    }
    while (walker.headerAt (position, false, header))
    {
        if (auto problem = checkWavChunk (walker, header); problem.isNotEmpty())
            return problem;
        auto length = header.length;
        if (rf64 && header.id == "data" && rf64DataLength > 0)
            length = (juce::uint64) rf64DataLength;
        if (length >= (juce::uint64) walker.fileSize())
            break; // past the end: the reader reads no further header
        position = header.bodyStart + (juce::int64) (length + (length & 1));
    }
    return {};
}

// The AIFF reader copies its INST chunk by the claimed length, and reads as
// many markers and comments as their chunks claim, each one at least 8 bytes.
juce::String checkAiff (ChunkWalker& walker)
{
    juce::int64 position = 12;
    ChunkHeader header;
    while (walker.headerAt (position, true, header))
    {
        const auto after = (juce::uint64) walker.bytesAfter (header);
        if (header.id == "INST" && header.length > after)
            return claimsTooMuch (header, header.length, "bytes");
        if (header.id == "MARK" || header.id == "COMT")
            if (const juce::uint64 count = walker.readBigEndianShortAt (header.bodyStart); count * 8 > after)
                return claimsTooMuch (header, count, header.id == "MARK" ? "markers" : "comments");
        if (header.length >= (juce::uint64) walker.fileSize())
            break;
        const auto end = header.bodyStart + (juce::int64) header.length;
        position = end + (end & 1);
    }
    return {};
}
} // namespace

juce::String checkImpulseFileChunks (juce::InputStream& file)
{
    ChunkWalker walker (file);
    char magic[4], form[4];
    if (! walker.readAt (0, magic) || ! walker.readAt (8, form))
        return {};
    const auto kind = idText (magic), formType = idText (form);
    if ((kind == "RIFF" || kind == "RF64") && formType == "WAVE")
        return checkWav (walker, kind == "RF64");
    if (kind == "FORM" && (formType == "AIFF" || formType == "AIFC"))
        return checkAiff (walker);
    return {};
}

} // namespace vrig
