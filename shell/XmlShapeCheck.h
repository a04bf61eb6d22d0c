#pragma once
// Checks XML text from outside (a state blob from the host, a preset file)
// before the framework's parser sees it. That parser recurses once per
// level of nesting, so text nested deeply enough overflows the stack and
// takes the host down with it, and it expands whatever a document type
// declares. Only the plain XML that states and presets are written in
// passes, within limits far beyond any real file: elements with quoted
// attributes, text, comments, CDATA, processing instructions, the five
// predefined entities and numeric character references, in well-formed
// UTF-8. Plain C++, so that it can be tried on any bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace vrig
{

struct XmlLimits
{
    size_t maxBytes;
    int maxDepth;
    int maxElements;
};

// A state or preset is about 4 KB: the root and one element per parameter
// (about 110), two levels deep.
inline constexpr XmlLimits rigXmlLimits { 1024 * 1024, 32, 10000 };

// Empty when the text may be parsed, otherwise what is wrong with it, to
// follow a file's name in a message. The text ends at its first zero byte,
// as the parser's does.
std::string checkXmlShape (std::string_view text, const XmlLimits& limits = rigXmlLimits);

// The same, with what was seen up to the end or the first problem: the
// deepest nesting (the root counts one) and the elements begun. Text that
// passes never makes the parser nest deeper or create more elements.
struct XmlShape
{
    std::string problem;
    int deepest = 0, elements = 0;
};
XmlShape measureXmlShape (std::string_view text, const XmlLimits& limits = rigXmlLimits);

// The problem for text beyond limits.maxBytes, for a reader that refuses it
// before reading it.
std::string tooLargeProblem (const XmlLimits& limits = rigXmlLimits);

} // namespace vrig
