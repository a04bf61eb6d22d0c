// Thousands of damaged copies of a real state blob, restored one after the
// other into the same processor: none may crash, and whatever is restored
// must leave the processor usable with legal values.
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vrig;
using namespace vrig::test;

namespace
{
constexpr int mutationsPerKind = 1500;

// Builds the blob from settings that the restore has to carry: a program, a reordered chain and an
// impulse file. The path is written straight into the saved XML, so this processor never loads the
// file itself.
juce::MemoryBlock realState (const juce::File& impulse)
{
    RigmontProcessor p;
    p.setCurrentProgram (7);
    p.setChainOrder ({ 2, 0, 3, 1 });
    auto xml = xmlOf (saveState (p));
    xml->setAttribute ("irA", impulse.getFullPathName());
    return blobOf (*xml);
}

// A failed ASSERT returns from this function only, so the calling loop goes on with its next
// mutation.
void expectUsable (RigmontProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        // A NaN fails both comparisons, so this range check catches it too.
        const float v = parameter->getValue();
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << parameter->getName (32);
    }
    for (auto* raw : p.getRawParameters())
        ASSERT_TRUE (std::isfinite (raw->load()));
    ASSERT_TRUE (isValidChainOrder (p.getChainOrder()));
    ASSERT_GE (p.getCurrentProgram(), -1);
    ASSERT_LT (p.getCurrentProgram(), p.getNumPrograms());
}

class StateFuzz : public ::testing::Test
{
protected:
    // Order matters here: the file must exist before realState stores its path, and since members
    // are destroyed in reverse, it outlives the processor that may read it. GoogleTest builds a
    // new fixture for each test, so every test starts with a fresh processor and the same seed.
    juce::TemporaryFile impulseHolder { ".wav" };
    juce::File impulse = writeTestImpulse (impulseHolder.getFile());
    juce::MemoryBlock original = realState (impulse);
    RigmontProcessor processor;
    std::mt19937 random { 20261215 };

    // Gives 0 to n - 1. n must be at least 1, as the distribution has no valid range otherwise.
    int below (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); }

    void restoreAndCheck (const juce::MemoryBlock& blob)
    {
        // A copy of exactly the blob's size, so that reading past its end is
        // caught by the address sanitizer.
        std::vector<char> exact (static_cast<const char*> (blob.getData()),
                                 static_cast<const char*> (blob.getData()) + blob.getSize());
        // A blob cut to 0 bytes makes an empty vector whose data() may be null, so the restore
        // meets that case as well.
        processor.setStateInformation (exact.data(), (int) exact.size());
        expectUsable (processor);
    }

    // Runs even after a failed test. The saved blob must equal the original byte for byte, so the
    // impulse path has to come back too.
    void TearDown() override
    {
        // Still a working processor: the real blob restores and saves again.
        restore (processor, original);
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
        const int changes = 1 + below (8);
        for (int c = 0; c < changes; ++c)
            bytes[below ((int) blob.getSize())] = (uint8_t) below (256);
        restoreAndCheck (blob);
    }
}

TEST_F (StateFuzz, Truncations)
{
    // The + 1 makes the full size a possible length, so lengths run from 0 to the whole blob.
    for (int i = 0; i < mutationsPerKind; ++i)
        restoreAndCheck (juce::MemoryBlock (original.getData(), (size_t) below ((int) original.getSize() + 1)));
}

TEST_F (StateFuzz, LengthFields)
{
    for (int i = 0; i < mutationsPerKind; ++i)
    {
        juce::MemoryBlock blob (original.getData(), (size_t) below ((int) original.getSize() + 1));
        // The length is written to bytes 4 to 7, so shorter blobs are grown first. One of 3 bytes
        // gets 5 zero bytes added.
        if (blob.getSize() < 8)
            blob.setSize (8, true);
        // The values sit at the edges of signed and unsigned range: read as an int, 0xffffffff is
        // -1. The two based on the blob size claim exactly the bytes after the first 8, and one
        // more: 12 and 13 for a blob of 20.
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
        // Each round edits a new copy, so damage doesn't pile up in the XML, though the processor
        // keeps whatever earlier rounds left in it.
        juce::XmlElement edited (*xml);
        const int changes = 1 + below (4);
        for (int c = 0; c < changes; ++c)
        {
            const auto text = juce::String::fromUTF8 (hostile[below ((int) std::size (hostile))]);
            // 0 picks the root and k picks child k - 1, so with 3 children the draw runs from 0 to
            // 3.
            const int target = below (edited.getNumChildElements() + 1);
            auto* element = target == 0 ? &edited : edited.getChildElement (target - 1);
            // Needs at least one attribute on the element, because below (0) has no valid range.
            const int attribute = below (element->getNumAttributes());
            element->setAttribute (element->getAttributeName (attribute), text);
        }
        restoreAndCheck (blobOf (edited));
    }
}
