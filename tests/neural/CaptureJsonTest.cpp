/*
 * Feeds short JSON texts to JsonDocument and checks what it reads, what it refuses and which limit
 * it reports. An empty string from parse means success and anything else is the reason for
 * refusal, so the tests compare that result with "" or search it for a phrase. Values are then
 * reached from root() by name, by index or by iteration. A lookup that finds nothing gives a
 * missing value instead of failing, which lets lookups be chained.
 */
#include "neural/CaptureJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

namespace vrig
{
namespace
{
// The document points into the text, which must outlive it.
JsonDocument parsed (const std::string& text)
{
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return the document. A failed parse is reported with its text and the test goes on.
    JsonDocument d;
    EXPECT_EQ (d.parse (text), "") << text;
    return d;
}

TEST (CaptureJson, ReadsTheValuesOfAnObject)
{
    // Starts with a UTF-8 byte order mark, which must be skipped. The escapes d83c and dfb8 are a
    // surrogate pair: 0x10000 + (0x3c << 10) + 0x3b8 = 0x1f3b8, the four bytes f0 9f 8e b8
    // expected below.
    const std::string text =
        "\xef\xbb\xbf { \"a\": [1, -2.5e1, true, null, \"x\\u00e9\\n\\ud83c\\udfb8\"], \"b\": {}, \"a2\": [], "
        "\"b\": {\"c\": false} }";
    auto d = parsed (text);
    const auto root = d.root();
    ASSERT_TRUE (root.isObject());
    // Counts members as written: a, b, a2 and the second b.
    EXPECT_EQ (root.size(), 4u);
    const auto a = root["a"];
    ASSERT_EQ (a.size(), 5u);
    long long one = 0;
    EXPECT_TRUE (a.element (0).wholeNumber (one));
    EXPECT_EQ (one, 1);
    EXPECT_EQ (a.element (1).number(), -25.0);
    EXPECT_TRUE (a.element (2).boolean());
    EXPECT_TRUE (a.element (3).isNull());
    EXPECT_EQ (a.element (4).string(), "x\xc3\xa9\n\xf0\x9f\x8e\xb8");
    EXPECT_TRUE (a.element (5).isMissing());
    EXPECT_TRUE (root["a2"].isArray());
    EXPECT_EQ (root["a2"].size(), 0u);
    // A repeated name: the last one counts.
    EXPECT_TRUE (root["b"]["c"].isBool());
    EXPECT_TRUE (root["nothing"].isMissing());
    // Asking an array for a name gives a missing value, just like an index past the end.
    EXPECT_TRUE (root["a"]["not an object"].isMissing());
}

TEST (CaptureJson, NumbersReadAsTheNearestDouble)
{
    // Random floats written with 9 digits, and awkward doubles: each reads
    // as strtod reads it in the C locale.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> weight (-3.0f, 3.0f);
    std::string text = "[";
    std::vector<std::string> written;
    for (int i = 0; i < 2000; ++i)
    {
        char number[32];
        // Nine significant digits are enough to tell any two floats apart.
        std::snprintf (number, sizeof (number), "%.9g", (double) weight (random));
        written.push_back (number);
    }
    // Among these are a double just below the smallest normal one, the smallest subnormal and the
    // largest finite one, where rounding is easiest to get wrong.
    for (const char* awkward : { "0.1", "2.2250738585072011e-308", "4.9e-324", "1.7976931348623157e308", "1e-7",
                                 "123456789012345678901234567890", "0.30000000000000004", "-0" })
        written.push_back (awkward);
    for (size_t i = 0; i < written.size(); ++i)
        text += (i > 0 ? "," : "") + written[i];
    text += "]";
    auto d = parsed (text);
    size_t i = 0;
    for (const auto v : d.root())
    {
        EXPECT_EQ (v.number(), std::strtod (written[i].c_str(), nullptr)) << written[i];
        EXPECT_EQ ((float) v.number(), (float) std::strtod (written[i].c_str(), nullptr)) << written[i];
        ++i;
    }
    // Without this, a document that yielded too few elements would pass the loop unnoticed.
    EXPECT_EQ (i, written.size());
}

TEST (CaptureJson, NumbersBeyondTheirRangeAreNeverWrapped)
{
    // Element 0 is 2^64 + 1, which would wrap to 1. Element 1 is the largest long long; as a
    // double it rounds up to 2^63, so its exact value can't be recovered from number(). The last
    // exponent is itself too big for a 64-bit integer.
    const std::string text = "[18446744073709551617, 9223372036854775807, -9223372036854775808, 4.0, 4.5, 1e400, "
                             "-1e400, 1e-400, NaN, -Infinity, 1e9999999999999999999999]";
    auto d = parsed (text);
    const auto list = d.root();
    long long v = 0;
    EXPECT_FALSE (list.element (0).wholeNumber (v)) << "2^64 + 1 must not wrap";
    EXPECT_TRUE (list.element (1).wholeNumber (v));
    EXPECT_EQ (v, 9223372036854775807LL);
    EXPECT_TRUE (list.element (2).wholeNumber (v));
    EXPECT_TRUE (list.element (3).wholeNumber (v));
    // A fraction of zero still makes a whole number, so 4.0 passes where 4.5 fails.
    EXPECT_EQ (v, 4);
    EXPECT_FALSE (list.element (4).wholeNumber (v));
    EXPECT_EQ (list.element (5).number(), HUGE_VAL);
    EXPECT_EQ (list.element (6).number(), -HUGE_VAL);
    EXPECT_EQ (list.element (7).number(), 0.0);
    EXPECT_TRUE (std::isnan (list.element (8).number()));
    EXPECT_EQ (list.element (9).number(), -HUGE_VAL);
    EXPECT_EQ (list.element (10).number(), HUGE_VAL);
    EXPECT_FALSE (list.element (10).wholeNumber (v));
    // The digits stay available as written even when no long long can hold them.
    EXPECT_EQ (list.element (0).text(), "18446744073709551617");
}

TEST (CaptureJson, DamagedTextIsRefused)
{
    for (const char* bad : { "",
                             "{",
                             "[1, 2",
                             "{\"a\" 1}",
                             "{\"a\": 1,}",
                             "[1,]",
                             "[01]",
                             "[1.]",
                             "[.5]",
                             "[1e]",
                             "[+1]",
                             "[tru]",
                             "[nul]",
                             "{a: 1}",
                             "[\"\\x\"]",
                             "[\"\\u12\"]",
                             "[\"\\udc00\"]",
                             "[\"\\ud800\"]",
                             "[\"\n\"]",
                             "[\"\xc3\"]",
                             "[\"\xed\xa0\x80\"]",
                             "[\"\xc0\xaf\"]",
                             "{} {}",
                             "[1] x",
                             "[nan]",
                             "\"unterminated" })
    {
        JsonDocument d;
        EXPECT_NE (d.parse (bad), "") << bad;
    }
}

TEST (CaptureJson, LimitsAreKeptBeforeAnythingIsBuilt)
{
    // 60 000 brackets: refused without a recursion to exhaust the stack.
    const std::string deep (60000, '[');
    JsonDocument d;
    // The brackets balance, so depth is the only thing wrong with this text.
    EXPECT_NE (d.parse (deep + std::string (60000, ']')).find ("nested too deeply"), std::string::npos);

    JsonLimits limits;
    limits.maxValues = 1000;
    std::string many = "[";
    for (int i = 0; i < 1000; ++i)
        many += "0,";
    many += "0]";
    EXPECT_NE (d.parse (many, limits).find ("too many values"), std::string::npos);
    // The same text, 2003 bytes long, now breaks both limits; the size must be the one reported.
    limits.maxBytes = 100;
    EXPECT_NE (d.parse (many, limits).find ("too large"), std::string::npos);
    std::string wide = "{";
    for (int i = 0; i <= 4096; ++i)
        wide += "\"k" + std::to_string (i) + "\": 0,";
    // Replaces the last comma, leaving a well-formed object of 4097 members.
    wide.back() = '}';
    EXPECT_NE (d.parse (wide).find ("too many members"), std::string::npos);
    // Commas inside strings are not values.
    limits = {};
    limits.maxValues = 3;
    // Six commas but only two strings in one array. The second string holds an escaped quote
    // before its comma, so a count that took that quote for the string's end would go wrong.
    EXPECT_EQ (d.parse ("[\"a,b,c,d,e\", \"\\\",\"]", limits), "");
}

} // namespace
} // namespace vrig
