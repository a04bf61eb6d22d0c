/*
 * Turns a JSON text into a flat list of records in document order and reads values back out of it
 * through light handles. One pass measures the text against the limits, a second checks the
 * grammar and appends the records, each holding an offset into the source text. A container's
 * record ends up with the index just past its contents, which is how lookup, counting and
 * iteration step over nested values. Number and string conversion happens later and leans on the
 * checks made during parsing, so handles should be read only after parse has returned an empty
 * message.
 */
#include "neural/CaptureJson.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vrig
{
namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hexValue (char c) noexcept
{
    if (isDigit (c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the four hex digits at text[p]; -1 when they are not.
long readHex4 (std::string_view text, size_t p) noexcept
{
    if (p + 4 > text.size())
        return -1;
    long v = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        const int h = hexValue (text[p + i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

// The length of the UTF-8 sequence at text[p], or 0 when it is not one
// (overlong forms, surrogates and values beyond U+10FFFF are not).
size_t utf8Length (std::string_view text, size_t p) noexcept
{
    // Positions past the end read as 0, which is no continuation byte, so a sequence cut off by
    // the end of the text fails without separate length checks.
    const auto byte = [&] (size_t i) { return p + i < text.size() ? (unsigned char) text[p + i] : 0u; };
    const unsigned lead = byte (0);
    const auto continuation = [&] (size_t i, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte (i) >= low && byte (i) <= high;
    };
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return continuation (1) ? 2 : 0;
    if (lead >= 0xe0 && lead <= 0xef)
    {
        // The second byte's range carries the special cases: after E0 anything below A0 would be
        // an overlong form, and after ED anything above 9F would be a surrogate.
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
        return continuation (1, low, high) && continuation (2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4)
    {
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
        return continuation (1, low, high) && continuation (2) && continuation (3) ? 4 : 0;
    }
    return 0;
}

// The end of the string whose opening quote is at text[p]; 0 when it is broken.
size_t scanString (std::string_view text, size_t p) noexcept
{
    // Returning 0 for failure is unambiguous, because a sound string ends at least two characters
    // after its opening quote.
    for (++p; p < text.size();)
    {
        const char c = text[p];
        if (c == '"')
            return p + 1;
        if ((unsigned char) c < 0x20)
            return 0;
        if (c != '\\')
        {
            const size_t n = utf8Length (text, p);
            if (n == 0)
                return 0;
            p += n;
            continue;
        }
        if (p + 1 >= text.size())
            return 0;
        const char e = text[p + 1];
        if (e != 'u')
        {
            if (std::string_view ("\"\\/bfnrt").find (e) == std::string_view::npos)
                return 0;
            p += 2;
            continue;
        }
        const long unit = readHex4 (text, p + 2);
        // A low surrogate may only come second in a pair, so one met here is refused. string()
        // relies on this and decodes pairs without checking them again.
        if (unit < 0 || (unit >= 0xdc00 && unit <= 0xdfff))
            return 0;
        p += 6;
        if (unit >= 0xd800 && unit <= 0xdbff)
        {
            // A high surrogate must be followed by a low one.
            if (p + 1 >= text.size() || text[p] != '\\' || text[p + 1] != 'u')
                return 0;
            const long low = readHex4 (text, p + 2);
            // Also catches the -1 that readHex4 gives for bad digits.
            if (low < 0xdc00 || low > 0xdfff)
                return 0;
            p += 6;
        }
    }
    return 0;
}

// The end of the number at text[p] (JSON's grammar, or Python's NaN,
// Infinity and -Infinity); 0 when it is not one.
size_t scanNumber (std::string_view text, size_t p) noexcept
{
    const auto rest = text.substr (p);
    // Tested before the sign is handled, since "-Infinity" would otherwise fail for want of a
    // digit after the minus.
    for (std::string_view word : { "NaN", "Infinity", "-Infinity" })
        if (rest.substr (0, word.size()) == word)
            return p + word.size();
    const auto digitsFrom = [&] (size_t q) {
        while (q < text.size() && isDigit (text[q]))
            ++q;
        return q;
    };
    if (p < text.size() && text[p] == '-')
        ++p;
    if (p >= text.size() || ! isDigit (text[p]))
        return 0;
    // A leading zero ends the whole part. For "012" the scan stops after the 0, and parse then
    // refuses the 1 because it is neither a comma nor a closing bracket.
    p = text[p] == '0' ? p + 1 : digitsFrom (p);
    if (p < text.size() && text[p] == '.')
    {
        const size_t q = digitsFrom (p + 1);
        if (q == p + 1)
            return 0;
        p = q;
    }
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E'))
    {
        ++p;
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            ++p;
        const size_t q = digitsFrom (p);
        if (q == p)
            return 0;
        p = q;
    }
    return p;
}

// An upper bound of the values and member names in the text, counted
// outside strings (one per ':' and ',' and per container, plus the root),
// and the deepest nesting of its brackets.
struct TextShape
{
    size_t values = 1;
    int depth = 0;
};

// Checks no grammar, so it is cheap enough to run before any allocation. For {"a":1} it counts 1
// for the root, 1 for the brace and 1 for the colon, which matches the three records parse makes;
// an empty container counts one too many.
TextShape measure (std::string_view text) noexcept
{
    TextShape shape;
    int depth = 0;
    for (size_t p = 0; p < text.size(); ++p)
    {
        const char c = text[p];
        if (c == '"')
        {
            // Brackets and commas inside strings must not count. Skipping the character after a
            // backslash keeps an escaped quote from ending the string early.
            for (++p; p < text.size() && text[p] != '"'; ++p)
                if (text[p] == '\\')
                    ++p;
        }
        else if (c == ':' || c == ',')
        {
            ++shape.values;
        }
        else if (c == '[' || c == '{')
        {
            ++shape.values;
            shape.depth = std::max (shape.depth, ++depth);
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }
    return shape;
}

// Does not check the code point: string() passes only values whose escapes scanString has
// accepted. For example, E9 becomes the bytes C3 A9.
void appendUtf8 (std::string& to, unsigned long code)
{
    if (code < 0x80)
        to += (char) code;
    else if (code < 0x800)
    {
        to += (char) (0xc0 | (code >> 6));
        to += (char) (0x80 | (code & 0x3f));
    }
    else if (code < 0x10000)
    {
        to += (char) (0xe0 | (code >> 12));
        to += (char) (0x80 | ((code >> 6) & 0x3f));
        to += (char) (0x80 | (code & 0x3f));
    }
    else
    {
        to += (char) (0xf0 | (code >> 18));
        to += (char) (0x80 | ((code >> 12) & 0x3f));
        to += (char) (0x80 | ((code >> 6) & 0x3f));
        to += (char) (0x80 | (code & 0x3f));
    }
}
} // namespace

std::string JsonDocument::parse (std::string_view source, const JsonLimits& limits)
{
    // Cleared first, so a text refused by the limits below leaves root() missing instead of
    // showing an earlier document.
    nodes.clear();
    // Records hold 32-bit offsets, so the text must stay below that range even when the caller
    // raises maxBytes.
    if (source.size() > limits.maxBytes || source.size() >= std::numeric_limits<uint32_t>::max())
        return "it is too large to be a capture";
    // A UTF-8 byte order mark is dropped before the text is stored, so all offsets count from the
    // character after it.
    if (source.substr (0, 3) == "\xef\xbb\xbf")
        source.remove_prefix (3);
    text = source;
    const auto shape = measure (text);
    if (shape.depth > limits.maxDepth)
        return "it is nested too deeply to be a capture";
    if (shape.values > limits.maxValues)
        return "it holds too many values to be a capture";
    // The measured count is an upper bound for a well-formed text, so the list does not have to
    // grow while it is being filled.
    nodes.reserve (shape.values);

    const std::string damaged = "it is not a capture file (damaged or cut off)";
    // A container whose closing bracket has not been reached; the stack of these takes the place
    // of recursion. It keeps the record's index, by which the record is completed on closing.
    struct Open
    {
        uint32_t node;
        bool object;
        size_t members = 0;
    };
    std::vector<Open> open;
    size_t p = 0;
    const auto skipSpace = [&] {
        while (p < text.size() && isSpace (text[p]))
            ++p;
    };
    const auto add = [&] (size_t begin, size_t length) { nodes.push_back ({ (uint32_t) begin, (uint32_t) length }); };
    // True when the next token must be a member name: after an opening brace with something behind
    // it, and after a comma in an object. A trailing comma therefore fails, as a closing bracket
    // is neither a name nor a value.
    bool wantKey = false;
    for (;;)
    {
        skipSpace();
        if (p >= text.size())
            return damaged;
        if (wantKey)
        {
            const size_t end = text[p] == '"' ? scanString (text, p) : 0;
            if (end == 0)
                return damaged;
            // Counts repeated names too. Lookup by name walks the members one after another, so
            // this cap also bounds its cost.
            if (++open.back().members > limits.maxMembers)
                return "it holds an object of too many members to be a capture";
            // The name gets its own record directly before its value's; operator[] and size()
            // depend on that pairing.
            add (p, end - p);
            p = end;
            skipSpace();
            if (p >= text.size() || text[p] != ':')
                return damaged;
            ++p;
            wantKey = false;
            continue;
        }

        // A value.
        const char c = text[p];
        if (c == '{' || c == '[')
        {
            // Compares the containers already open, so with a maxDepth of 64 the 65th nested
            // bracket is refused.
            if ((int) open.size() >= limits.maxDepth)
                return "it is nested too deeply to be a capture";
            // Must come before add, while nodes.size() is still the index this container's record
            // is about to get.
            open.push_back ({ (uint32_t) nodes.size(), c == '{', 0 });
            add (p, 0);
            ++p;
            skipSpace();
            // An empty container is closed here, because going round the outer loop would demand a
            // name or a value. Its extra becomes its own index plus one, and control falls through
            // to the code that follows a finished value.
            if (p < text.size() && text[p] == (c == '{' ? '}' : ']'))
            {
                ++p;
                nodes[open.back().node].extra = (uint32_t) nodes.size();
                open.pop_back();
            }
            else
            {
                wantKey = c == '{';
                continue;
            }
        }
        else
        {
            size_t end = 0;
            if (c == '"')
                end = scanString (text, p);
            else if (text.substr (p, 4) == "true" || text.substr (p, 4) == "null")
                end = p + 4;
            else if (text.substr (p, 5) == "false")
                end = p + 5;
            else
                end = scanNumber (text, p);
            if (end == 0)
                return damaged;
            add (p, end - p);
            p = end;
        }

        // After a value: the next one, the end of its container, or the end.
        for (;;)
        {
            skipSpace();
            if (open.empty())
            {
                // Only white space may follow the root value.
                if (p != text.size())
                    return damaged;
                return {};
            }
            if (p >= text.size())
                return damaged;
            const bool object = open.back().object;
            if (text[p] == ',')
            {
                ++p;
                wantKey = object;
                break;
            }
            if (text[p] != (object ? '}' : ']'))
                return damaged;
            ++p;
            // A closed container is itself a finished value, so the loop goes on with its parent.
            // For {"a":[1,2]} the records are object 0, name 1, array 2 and numbers 3 and 4, and
            // both containers get an extra of 5.
            nodes[open.back().node].extra = (uint32_t) nodes.size();
            open.pop_back();
        }
    }
}

JsonType JsonValue::type() const noexcept
{
    if (document == nullptr)
        return JsonType::missing;
    // Parsing has checked the token, so its first character settles the type. NaN starts with a
    // capital N and so falls to number, not null.
    switch (document->text[document->nodes[index].begin])
    {
        case '{': return JsonType::object;
        case '[': return JsonType::array;
        case '"': return JsonType::string;
        case 't':
        case 'f': return JsonType::boolean;
        case 'n': return JsonType::null;
        default: return JsonType::number;
    }
}

// Steps over a whole subtree without visiting it, which is what makes walking siblings cheap.
uint32_t JsonValue::after() const noexcept
{
    const auto t = type();
    return t == JsonType::object || t == JsonType::array ? document->nodes[index].extra : index + 1;
}

JsonValue JsonValue::operator[] (std::string_view key) const
{
    if (! isObject())
        return {};
    JsonValue found;
    // Runs to the end even after a match, so that the last of several equal names wins.
    for (uint32_t i = index + 1; i < document->nodes[index].extra;)
    {
        const JsonValue name (document, i), value (document, i + 1);
        // A name without escapes compares as written, without decoding.
        const auto written = name.text().substr (1, name.text().size() - 2);
        if (written.find ('\\') == std::string_view::npos ? written == key : name.string() == key)
            found = value;
        i = value.after();
    }
    return found;
}

size_t JsonValue::size() const noexcept
{
    if (! isArray() && ! isObject())
        return 0;
    size_t count = 0;
    // In an object i stands on a name, so the step is taken from the value at i + 1; in an array i
    // stands on the element itself.
    for (uint32_t i = index + 1; i < document->nodes[index].extra; ++count)
        i = isObject() ? JsonValue (document, i + 1).after() : JsonValue (document, i).after();
    return count;
}

// Walks from the first element on each call, so going through a long array is better done with the
// iterators.
JsonValue JsonValue::element (size_t i) const noexcept
{
    for (const auto v : *this)
        if (i-- == 0)
            return v;
    return {};
}

JsonValue::Iterator JsonValue::begin() const noexcept { return isArray() ? Iterator (document, index + 1) : end(); }

// Iterators compare by index alone. For anything but an array both ends are index 0, so a
// range-for over a missing value or a number does nothing.
JsonValue::Iterator JsonValue::end() const noexcept
{
    return isArray() ? Iterator (document, document->nodes[index].extra) : Iterator (document, 0);
}

std::string_view JsonValue::text() const noexcept
{
    if (document == nullptr)
        return {};
    const auto& node = document->nodes[index];
    const auto t = type();
    // A container's extra is an index and not a length, so only its opening bracket is returned. A
    // string comes with its quotes.
    return document->text.substr (node.begin, t == JsonType::object || t == JsonType::array ? 1 : node.extra);
}

double JsonValue::number() const noexcept
{
    if (! isNumber())
        return std::numeric_limits<double>::quiet_NaN();
    const auto t = text();
    if (t == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (t == "Infinity" || t == "-Infinity")
        return t[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    // from_chars ignores the locale, and leaves value untouched when the result is out of range,
    // so overflow and underflow have to be told apart below.
    double value = 0.0;
    const auto result = std::from_chars (t.data(), t.data() + t.size(), value);
    if (result.ec != std::errc::result_out_of_range)
        return value;
    // Beyond a double: an overflow when its first significant digit stands
    // at a positive power of ten, else an underflow.
    const size_t sign = t[0] == '-' ? 1 : 0, mark = t.find_first_of ("eE");
    const auto mantissa = t.substr (sign, mark == std::string_view::npos ? std::string_view::npos : mark - sign);
    const auto point = std::min (mantissa.find ('.'), mantissa.size());
    const auto first = mantissa.find_first_of ("123456789");
    const double signOf = sign == 1 ? -1.0 : 1.0;
    if (first == std::string_view::npos)
        return signOf * 0.0;
    // The power of ten when the number is written as 0.d times that power: 123.4 gives 3 and 0.001
    // gives -2. With its exponent added, 1e400 comes to 401 and so to infinity, while 0.001e-400
    // comes to -402 and so to zero.
    long long magnitude = first < point ? (long long) (point - first) : -(long long) (first - point - 1);
    long long exponent = 0;
    if (mark != std::string_view::npos)
    {
        const auto digits = t.substr (mark + 1);
        const bool negative = digits[0] == '-';
        // from_chars accepts no plus sign, so the sign is taken off first. scanNumber has made
        // sure that at least one digit follows.
        const auto unsignedDigits = digits.substr (digits[0] == '-' || digits[0] == '+' ? 1 : 0);
        if (std::from_chars (unsignedDigits.data(), unsignedDigits.data() + unsignedDigits.size(), exponent).ec
            != std::errc())
            exponent = std::numeric_limits<long long>::max() / 2; // more digits than a long long holds
        exponent = negative ? -exponent : exponent;
    }
    // Clamped to a quarter of the range so that adding the position of the first digit cannot
    // overflow.
    magnitude += std::max (-(std::numeric_limits<long long>::max() / 4),
                           std::min (exponent, std::numeric_limits<long long>::max() / 4));
    return magnitude > 0 ? signOf * HUGE_VAL : signOf * 0.0;
}

// Leaves value untouched when it returns false.
bool JsonValue::wholeNumber (long long& value) const noexcept
{
    if (! isNumber())
        return false;
    const auto t = text();
    if (t.find_first_of (".eEIN") != std::string_view::npos)
    {
        const double d = number();
        if (! std::isfinite (d) || d != std::floor (d) || std::fabs (d) > 9007199254740992.0)
            return false;
        value = (long long) d;
        return true;
    }
    // Plain digits are read directly as an integer, so 9007199254740993 stays exact; a number too
    // long for a long long is refused.
    long long v = 0;
    const auto result = std::from_chars (t.data(), t.data() + t.size(), v);
    if (result.ec != std::errc() || result.ptr != t.data() + t.size())
        return false;
    value = v;
    return true;
}

bool JsonValue::boolean() const noexcept { return isBool() && text()[0] == 't'; }

std::string JsonValue::string() const
{
    if (! isString())
        return {};
    const auto t = text();
    std::string out;
    // Decoding never lengthens the text: a six-character escape gives at most three bytes, and a
    // surrogate pair of twelve gives four.
    out.reserve (t.size());
    // Starts after the opening quote and stops before the closing one. Escapes are read without
    // bounds checks because scanString has checked them.
    for (size_t p = 1; p + 1 < t.size(); ++p)
    {
        if (t[p] != '\\')
        {
            out += t[p];
            continue;
        }
        const char e = t[++p];
        switch (e)
        {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
            {
                unsigned long code = (unsigned long) readHex4 (t, p + 1);
                // Moves to the last hex digit; the loop's own step then leaves the escape.
                p += 4;
                if (code >= 0xd800 && code <= 0xdbff)
                {
                    // From that last digit, the backslash and the u of the second escape take two
                    // places, so its digits start at p + 3. D83D followed by DE00 gives 10000 +
                    // F400 + 200, that is 1F600, all in hex.
                    const unsigned long low = (unsigned long) readHex4 (t, p + 3);
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    p += 6;
                }
                appendUtf8 (out, code);
                break;
            }
            default: out += e; break; // " \ /
        }
    }
    return out;
}

} // namespace vrig
