/*
 * Walks XML text once, byte by byte, and reports the first thing that falls outside the accepted
 * shape, building no tree. measureXmlShape cuts the text at its first zero byte, checks size and
 * encoding, then hands it to a Scanner. There run looks for '<' and '&' and passes each to markup
 * or reference, which go on to the tag and attribute methods. These share the cursor i and the
 * string problem: each either moves i past what it recognised or records a problem, and a recorded
 * problem ends the loops.
 */
#include "shell/XmlShapeCheck.h"

#include <algorithm>

namespace vrig
{
namespace
{
// Bytes the parser takes for white space between a tag's parts.
bool isSpace (char c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

// The parser's characters of element and attribute names, ASCII only: a
// name running on into other characters is refused, so where a name ends
// never depends on the parser's idea of a letter.
bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
        || c == ':' || c == '.';
}

bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

bool isHexDigit (char c) noexcept { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The parser steps through characters by their lead bytes without checking
// what follows, so in broken UTF-8 it could step over a quote or a '<'.
bool isWellFormedUtf8 (std::string_view text) noexcept
{
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (unsigned char) text[i];
        // Leads 0x80 to 0xc1 are continuation bytes or could only start an overlong form, and
        // those above 0xf4 lie past Unicode's last code point. Length 0 must be refused, or i
        // would never advance.
        const size_t length = lead < 0x80  ? 1
            : lead >= 0xc2 && lead <= 0xdf ? 2
            : lead >= 0xe0 && lead <= 0xef ? 3
            : lead >= 0xf0 && lead <= 0xf4 ? 4
                                           : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if (((unsigned char) text[i + k] & 0xc0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// The word must be given in lower case, since only the text's letters are folded: "&AMP;" matches
// "&amp;". at must not exceed the text's size, or the unsigned subtraction wraps round.
bool equalsIgnoringCase (std::string_view text, size_t at, std::string_view word) noexcept
{
    if (text.size() - at < word.size())
        return false;
    for (size_t k = 0; k < word.size(); ++k)
    {
        char c = text[at + k];
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
        if (c != word[k])
            return false;
    }
    return true;
}

// Good for one run: the cursor, counts and problem are not reset.
class Scanner
{
public:
    Scanner (std::string_view t, const XmlLimits& l) : text (t), limits (l) {}

    XmlShape run()
    {
        while (problem.empty() && i < text.size())
        {
            if (text[i] == '<')
                markup();
            else if (text[i] == '&')
                reference();
            else
                ++i;
        }
        return { problem, deepest, elements };
    }

private:
    // substr throws when i is past the end, which would terminate the program in a noexcept
    // function; i equal to the size is fine and gives no match.
    bool startsWith (std::string_view word) const noexcept { return text.substr (i, word.size()) == word; }

    // Keeps the first problem only. It returns false so that name and attribute can return its
    // result directly.
    bool fail (std::string why)
    {
        if (problem.empty())
            problem = std::move (why);
        return false;
    }

    // Reports where the cursor stands now, which may be just past the culprit: a lone "</a>" is
    // reported at byte 4, after its '>'.
    bool malformed() { return fail ("is not well-formed XML (at byte " + std::to_string (i) + ")"); }

    // Skips past the next `end`, for a comment, CDATA or processing instruction.
    void skipPast (size_t from, std::string_view end, const char* what)
    {
        // The search starts behind the opening characters, so "<!-->" does not count as its own
        // end and is unterminated.
        const auto at = text.find (end, from);
        if (at == std::string_view::npos)
        {
            fail (std::string ("has an unterminated ") + what);
            return;
        }
        i = at + end.size();
    }

    void skipSpaces() noexcept
    {
        while (i < text.size() && isSpace (text[i]))
            ++i;
    }

    bool name()
    {
        const size_t start = i;
        while (i < text.size() && isNameChar (text[i]))
            ++i;
        return i > start || malformed();
    }

    void markup()
    {
        // The order matters: comments and CDATA also begin with "<!", so they have to be
        // recognised before that prefix is refused.
        if (startsWith ("<!--"))
            skipPast (i + 4, "-->", "comment");
        else if (startsWith ("<![CDATA["))
            skipPast (i + 9, "]]>", "CDATA section");
        else if (startsWith ("<?") && elements > 0)
            // Inside the elements the parser loops for ever when text follows one.
            fail ("has a processing instruction after its first element, which no real file has");
        else if (startsWith ("<?"))
            skipPast (i + 2, "?>", "processing instruction");
        else if (startsWith ("<!"))
            fail ("has a document type or other declaration, which no real file has");
        else if (startsWith ("</"))
            endTag();
        else
            startTag();
    }

    void endTag()
    {
        i += 2;
        if (! name())
            return;
        skipSpaces();
        if (i >= text.size() || text[i] != '>')
        {
            malformed();
            return;
        }
        ++i;
        // Closing is matched by count; the check for zero keeps depth from going negative.
        if (depth == 0)
            malformed();
        else
            --depth;
    }

    void startTag()
    {
        ++i;
        // Counted before the name is read, so the element that breaks the limit is included: with
        // a limit of 10000 the count stops at 10001.
        if (++elements > limits.maxElements)
        {
            fail ("holds more than " + std::to_string (limits.maxElements) + " elements, more than any real file");
            return;
        }
        if (! name())
            return;
        for (;;)
        {
            const size_t beforeSpace = i;
            skipSpaces();
            if (i >= text.size())
            {
                malformed();
                return;
            }
            if (startsWith ("/>"))
            {
                // Nothing can nest inside a self-closing element, so it leaves depth alone:
                // "<a><b/></a>" measures two elements and a deepest level of 1.
                i += 2;
                return;
            }
            if (text[i] == '>')
            {
                ++i;
                deepest = std::max (deepest, ++depth);
                if (depth > limits.maxDepth)
                    fail ("is nested more than " + std::to_string (limits.maxDepth)
                          + " levels deep, deeper than any real file");
                return;
            }
            // Attributes stand apart from the name and from each other by
            // white space, so that every name ends where the parser's does.
            if (i == beforeSpace && text[i - 1] != '"' && text[i - 1] != '\'')
            {
                // Reached by "<a$b='1'>", where the name stops at '$'. A quote just before the
                // cursor means a value has just ended, so a="1"b="2" gets through without a space.
                malformed();
                return;
            }
            if (! attribute())
                return;
        }
    }

    bool attribute()
    {
        if (! name())
            return false;
        skipSpaces();
        if (i >= text.size() || text[i] != '=')
            return malformed();
        ++i;
        skipSpaces();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return malformed();
        // Only the same kind of quote ends the value. The other kind, '<' and '>' are plain
        // characters here, so a '>' inside a value does not close the tag.
        const char quote = text[i++];
        // reference returns nothing and may leave i where it was when it fails, so problem has to
        // be tested each time round or the loop would never end.
        while (problem.empty())
        {
            if (i >= text.size())
                return fail ("has an unterminated attribute value");
            if (text[i] == quote)
            {
                ++i;
                return true;
            }
            if (text[i] == '&')
                reference();
            else
                ++i;
        }
        return false;
    }

    // The parser's own references only: any other name would be looked for
    // in a document type, and a reference it reads differently could make
    // it skip over markup.
    void reference()
    {
        for (std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
            if (equalsIgnoringCase (text, i, entity))
            {
                i += entity.size();
                return;
            }
        const bool hex = startsWith ("&#x") || startsWith ("&#X");
        if (! hex && ! startsWith ("&#"))
        {
            fail ("uses an entity other than &amp; &lt; &gt; &quot; &apos;, which no real file does");
            return;
        }
        i += hex ? 3 : 2;
        // The limit counts digits, leading zeros included. For "&#x41;" at byte 0, start is 3, the
        // digits end at 5 where the ';' stands, and the cursor finishes at 6.
        const size_t start = i, longest = hex ? 8 : 12;
        while (i < text.size() && (hex ? isHexDigit (text[i]) : isDigit (text[i])))
            ++i;
        if (i == start || i - start > longest || i >= text.size() || text[i] != ';')
        {
            malformed();
            return;
        }
        ++i;
    }

    std::string_view text;
    // Held by reference, as the text is held by view: both must outlive the scanner.
    const XmlLimits& limits;
    // The next unread byte, never beyond text.size().
    size_t i = 0;
    int depth = 0, deepest = 0, elements = 0;
    std::string problem;
};
} // namespace

std::string tooLargeProblem (const XmlLimits& limits)
{
    return "is larger than " + std::to_string (limits.maxBytes / 1024) + " KB, larger than any real file";
}

XmlShape measureXmlShape (std::string_view text, const XmlLimits& limits)
{
    // Comes first so that bytes behind the zero count neither towards the size nor as broken
    // UTF-8.
    if (const auto end = text.find ('\0'); end != std::string_view::npos)
        text = text.substr (0, end);
    if (text.size() > limits.maxBytes)
        return { tooLargeProblem (limits) };
    // The scanner compares single bytes. In well-formed UTF-8 every byte of a longer character is
    // 0x80 or above, so none can pass for a quote, '<' or '&'.
    if (! isWellFormedUtf8 (text))
        return { "is not UTF-8 text" };
    return Scanner (text, limits).run();
}

std::string checkXmlShape (std::string_view text, const XmlLimits& limits)
{
    return measureXmlShape (text, limits).problem;
}

} // namespace vrig
