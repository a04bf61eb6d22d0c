#include "shell/OutsideXml.h"

#include "shell/XmlShapeCheck.h"

namespace vrig
{
namespace
{
// The framework's binary wrapper: "VC2!" little-endian, then the text's length.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
constexpr int binaryXmlHeader = 8;

bool hasAcceptableShape (const char* utf8, size_t bytes, juce::String& problem)
{
    const auto shape = checkXmlShape ({ utf8, bytes });
    problem = juce::String (shape);
    return shape.empty();
}

std::unique_ptr<juce::XmlElement> parseShaped (const juce::String& text, juce::String& problem, bool outerElementOnly)
{
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement (outerElementOnly);
    if (xml == nullptr)
        problem = "is not XML";
    return xml;
}

std::unique_ptr<juce::XmlElement> parseChecked (const juce::String& text, juce::String& problem, bool outerElementOnly)
{
    if (! hasAcceptableShape (text.toRawUTF8(), text.getNumBytesAsUTF8(), problem))
        return nullptr;
    return parseShaped (text, problem, outerElementOnly);
}
} // namespace

std::unique_ptr<juce::XmlElement> readOutsideXmlFile (const juce::File& file, juce::String& problem,
                                                      bool outerElementOnly)
{
    const auto limit = rigXmlLimits.maxBytes;
    if (file.getSize() > (juce::int64) limit)
    {
        problem = juce::String (tooLargeProblem());
        return nullptr;
    }
    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        problem = "cannot be read";
        return nullptr;
    }
    // The file may have grown since its size was asked: never more than the
    // limit is read.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (juce::pointer_sized_int) limit + 1);
    if (bytes.getSize() > limit)
    {
        problem = juce::String (tooLargeProblem());
        return nullptr;
    }
    // Decoded as the framework decodes a file: a byte-order mark says how.
    return parseChecked (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()), problem,
                         outerElementOnly);
}

std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes, juce::String& problem)
{
    if (data == nullptr || sizeInBytes <= binaryXmlHeader || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return nullptr;
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return nullptr;
    const int length = juce::jmin (sizeInBytes - binaryXmlHeader, storedLength);
    if ((size_t) length > rigXmlLimits.maxBytes)
    {
        problem = juce::String (tooLargeProblem());
        return nullptr;
    }
    // The text's bytes are checked as they are, before they become a string.
    const auto* text = static_cast<const char*> (data) + binaryXmlHeader;
    if (! hasAcceptableShape (text, (size_t) length, problem))
        return nullptr;
    return parseShaped (juce::String::fromUTF8 (text, length), problem, false);
}

} // namespace vrig
