// Thousands of damaged copies of a real state blob, restored one after the
// other into the same processor: none may crash, and whatever is restored
// must leave the processor usable with legal values.
#include "shell/XmlShapeCheck.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace vrig;
using namespace vrig::test;

namespace
{
constexpr int mutationsPerKind = 1500;

// Builds the blob the tests damage. It holds a chosen program, a chain order naming each of 0 to 3
// once, and the path of the impulse the fixture wrote, so that damage can reach these fields too.
juce::MemoryBlock realState (const juce::File& impulse)
{
    RigmontProcessor p;
    p.setCurrentProgram (7);
    p.setChainOrder ({ 2, 0, 3, 1 });
    auto xml = xmlOf (saveState (p));
    xml->setAttribute ("irA", impulse.getFullPathName());
    return blobOf (*xml);
}

// A failed ASSERT leaves only this helper, not the test that called it, which goes on to its next
// mutation.
void expectUsable (RigmontProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        const float v = parameter->getValue();
        // Not a number fails both comparisons, so this catches it along with values out of range.
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << parameter->getName (32);
    }
    for (auto* raw : p.getRawParameters())
        ASSERT_TRUE (std::isfinite (raw->load()));
    ASSERT_TRUE (isValidChainOrder (p.getChainOrder()));
    ASSERT_GE (p.getCurrentProgram(), -1);
    ASSERT_LT (p.getCurrentProgram(), p.getNumPrograms());
}

// Keeps one processor for a whole test, so each damaged blob lands on whatever the ones before it
// left behind. The order of the members matters: the impulse is written into the temporary file,
// then the real state is built from its path. GoogleTest makes a new fixture for each test, so
// each starts its random sequence from the same fixed seed.
class StateFuzz : public ::testing::Test
{
protected:
    juce::TemporaryFile impulseHolder { ".wav" };
    juce::File impulse = writeTestImpulse (impulseHolder.getFile());
    juce::MemoryBlock original = realState (impulse);
    RigmontProcessor processor;
    std::mt19937 random { 20261215 };

    // Uniform over 0 to n - 1. n must be at least 1, since the distribution needs a lower bound no
    // greater than its upper one.
    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

    void restoreAndCheck (const juce::MemoryBlock& blob)
    {
        // A copy of exactly the blob's size, so that reading past its end is
        // caught by the address sanitizer.
        std::vector<char> exact (static_cast<const char*> (blob.getData()),
                                 static_cast<const char*> (blob.getData()) + blob.getSize());
        processor.setStateInformation (exact.data(), (int) exact.size());
        expectUsable (processor);
    }

    void TearDown() override
    {
        // Still a working processor: the real blob restores and saves again.
        restore (processor, original);
        // Compares every byte, so anything a damaged blob left in the saved state shows up as a
        // difference.
        EXPECT_EQ (saveState (processor), original);
    }
};
} // namespace

TEST_F (StateFuzz, RandomBytes)
{
    for (int i = 0; i < mutationsPerKind; ++i)
    {
        juce::MemoryBlock blob (original);
        auto* bytes = static_cast<uint8_t*> (blob.getData());
        // One to eight bytes change, anywhere in the blob. Positions may repeat and a byte may
        // draw its old value, so some copies differ less than the count suggests.
        const int changes = 1 + below (8);
        for (int c = 0; c < changes; ++c)
            bytes[below ((int) blob.getSize())] = (uint8_t) below (256);
        restoreAndCheck (blob);
    }
}

TEST_F (StateFuzz, Truncations)
{
    // The extra 1 lets the draw reach the full size, so the cuts run from an empty blob to an
    // untouched one.
    for (int i = 0; i < mutationsPerKind; ++i)
        restoreAndCheck (juce::MemoryBlock (original.getData(), (size_t) below ((int) original.getSize() + 1)));
}

TEST_F (StateFuzz, LengthFields)
{
    for (int i = 0; i < mutationsPerKind; ++i)
    {
        juce::MemoryBlock blob (original.getData(), (size_t) below ((int) original.getSize() + 1));
        // Bytes 4 to 7 are written below, so a shorter blob grows to 8 with its new bytes zeroed.
        // This also keeps size - 8 from wrapping round.
        if (blob.getSize() < 8)
            blob.setSize (8, true);
        // Lengths at the edges: none, one, both sides of the signed 32-bit limit, the largest,
        // exactly what follows the first 8 bytes, and one more than that. For a blob of 108 bytes
        // these final two are 100 and 101. The last entry is a random length up to about twice the
        // real size.
        const uint32_t lengths[] = { 0u,
                                     1u,
                                     0x7fffffffu,
                                     0x80000000u,
                                     0xffffffffu,
                                     (uint32_t) blob.getSize() - 8,
                                     (uint32_t) blob.getSize() - 7,
                                     (uint32_t) below ((int) original.getSize() * 2) };
        const auto length = lengths[below ((int) std::size (lengths))];
        auto* bytes = static_cast<uint8_t*> (blob.getData());
        // Lowest byte first: 0x80000000 is stored as 00 00 00 80.
        for (int b = 0; b < 4; ++b)
            bytes[4 + b] = (uint8_t) (length >> (8 * b));
        restoreAndCheck (blob);
    }
}

TEST_F (StateFuzz, AttributeValues)
{
    // Well-formed XML with hostile values in random attributes.
    const char* const hostile[] = { "",
                                    "nan",
                                    "-nan",
                                    "inf",
                                    "-inf",
                                    "1e999",
                                    "-1e999",
                                    "1e-320",
                                    "abc",
                                    "0x10",
                                    "99999999999999999999",
                                    "-2147483648",
                                    "2147483647",
                                    "12abc",
                                    " 3 ",
                                    "--1",
                                    "\xc3\x28",
                                    "\xf0\x9f",
                                    "0123456789",
                                    "3210",
                                    "/",
                                    "/nonexistent/ir.wav",
                                    "..",
                                    "~",
                                    "\\\\server\\share\\ir.wav" };
    const auto xml = xmlOf (original);
    ASSERT_NE (xml, nullptr);
    for (int i = 0; i < mutationsPerKind; ++i)
    {
        juce::XmlElement edited (*xml);
        const int changes = 1 + below (4);
        for (int c = 0; c < changes; ++c)
        {
            const auto text = juce::String::fromUTF8 (hostile[below ((int) std::size (hostile))]);
            // 0 picks the root and higher numbers a direct child, so 3 picks child 2. Deeper
            // elements are not edited. Each element picked must have an attribute, or below()
            // would be called with 0.
            const int target = below (edited.getNumChildElements() + 1);
            auto* element = target == 0 ? &edited : edited.getChildElement (target - 1);
            const int attribute = below (element->getNumAttributes());
            element->setAttribute (element->getAttributeName (attribute), text);
        }
        restoreAndCheck (blobOf (edited));
    }
}

namespace
{
// Small documents made to trip a scanner that reads markup differently from
// the parser: quotes of either kind inside values, markup inside values,
// comments, CDATA and processing instructions, references, odd spacing; then
// damaged by a few random insertions and cuts.
class TrickyXml
{
public:
    explicit TrickyXml (uint32_t seed) : random (seed) {}

    std::string document()
    {
        auto text = element (0);
        for (int damage = below (4); damage > 0; --damage)
        {
            // The position may be the very end, where an insertion appends and a cut removes
            // nothing. A cut reaching past the end stops there.
            const auto at = (size_t) below ((int) text.size() + 1);
            if (below (2) == 0)
                text.insert (at, pick (tokens));
            else
                text.erase (at, (size_t) below (4));
        }
        return text;
    }

private:
    // Most of these open or close something on their own, so a single insertion can change how the
    // text after it reads.
    static constexpr const char* tokens[] = { "<a>", "</a>",  "<b/>",  "\"",   "'",         "<",   ">",   "/",
                                              "=",   " ",     "&",     ";",    "<!--",      "-->", "<?",  "?>",
                                              "]]>", "<a x=", "\"<a>", "'<a>", "<![CDATA[", "x",   "\r\n" };
    static constexpr const char* valuePieces[] = { "text", "<a>",   "</a>",   ">",    "'",   "\"",       "&amp;",
                                                   "&lt;", "&#60;", "&#x3c;", "<!--", "-->", "\xc3\xa9", "/>" };
    static constexpr const char* textPieces[] = { "words",           "&amp;",       "&#x3C;a&#62;", "<!-- <a><a> -->",
                                                  "<![CDATA[<a>]]>", "<?pi <a> ?>", "'\"",          ">",
                                                  " \r\n " };

    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }
    template <size_t n>
    const char* pick (const char* const (&list)[n])
    {
        return list[below ((int) n)];
    }
    std::string space() { return below (4) == 0 ? "\r\n  " : " "; }

    // Joins up to three pieces between quotes. A piece holding the quote in use is left out, since
    // it would end the value early, but the other kind stays: inside double quotes an apostrophe
    // is kept.
    std::string value()
    {
        const char quote = below (2) == 0 ? '"' : '\'';
        std::string text (1, quote);
        for (int k = below (4); k > 0; --k)
        {
            const std::string piece = pick (valuePieces);
            if (piece.find (quote) == std::string::npos)
                text += piece;
        }
        return text + quote;
    }

    // Recursion ends at depth 6, where an element closes itself whatever the draw. With the root
    // at depth 0, that makes at most seven levels before damage.
    std::string element (int depth)
    {
        const std::string name = below (2) == 0 ? "a" : "b:c-1.d";
        std::string text = "<" + name;
        // Counting down names the attributes x2, then x1, so no name occurs twice in one element.
        for (int k = below (3); k > 0; --k)
            text += space() + "x" + std::to_string (k) + (below (3) == 0 ? " = " : "=") + value();
        if (depth >= 6 || below (3) == 0)
            return text + (below (2) == 0 ? "/>" : " />");
        text += ">";
        for (int k = below (4); k > 0; --k)
            text += below (2) == 0 ? element (depth + 1) : std::string (pick (textPieces));
        return text + "</" + name + (below (4) == 0 ? " >" : ">");
    }

    std::mt19937 random;
};

// Adds to the caller's totals, which must start at 0. The root counts as depth 1 and text is
// skipped, so a root holding one child and some words gives a depth of 2 and two elements.
void measureParsed (const juce::XmlElement& element, int depth, int& deepest, int& elements)
{
    deepest = std::max (deepest, depth);
    ++elements;
    for (auto* child : element.getChildIterator())
        if (! child->isTextElement())
            measureParsed (*child, depth + 1, deepest, elements);
}
} // namespace

// Whatever text the check lets through, the parser builds no deeper a tree
// and no more elements than the check counted: it never misses markup the
// parser reads (a scanner that did could let a deep document through).
TEST (XmlShapeFuzz, TheCheckNeverCountsLessThanTheParserBuilds)
{
    constexpr XmlLimits roomy { 1 << 16, 64, 1000 };
    TrickyXml tricky (20270103);
    int compared = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const auto text = tricky.document();
        const auto shape = measureXmlShape (text, roomy);
        // Only documents that both the check and the parser accept can be compared. Whether the
        // check was right to refuse one is not tested here.
        if (! shape.problem.empty())
            continue;
        const auto parsed = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        if (parsed == nullptr)
            continue;
        int deepest = 0, elements = 0;
        measureParsed (*parsed, 1, deepest, elements);
        // A self-closed element nests nothing; the parser's tree counts it one level.
        ASSERT_LE (deepest, shape.deepest + 1) << text;
        // The count gets no allowance of one as the depth does: a root with one self-closed child
        // must be counted as at least 2 elements.
        ASSERT_LE (elements, shape.elements) << text;
        ++compared;
    }
    // Most documents survive the damage, so the comparison is not empty.
    EXPECT_GT (compared, 25000);
}
