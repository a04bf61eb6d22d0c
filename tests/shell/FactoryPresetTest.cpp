/*
 * Checks the built-in presets from several sides: two hand-written tables pin names, categories,
 * chain orders and chosen values, while other tests walk the list from factoryPresets() itself and
 * compare it with what a processor holds after selection. In the tables and loops a preset's
 * position is its program number, so reordering the list breaks the expectations. Selection goes
 * through setCurrentProgram, except in the rendering test, which applies presets by name. Each
 * test builds its own processor, and some first move it away from the expected state so that a
 * skipped reset cannot pass unnoticed.
 */
#include "support/StateTestSupport.h"

#include "app/DemoPhrase.h"
#include "app/PresetChoice.h"
#include "shell/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vrig;
using namespace vrig::test;

namespace
{
struct ExpectedPreset
{
    const char* name;
    const char* category;
    ChainOrder order;
};

// The row index is the program number, starting at 0. Only program 14 departs from the default
// order, with the first two stages swapped.
const ExpectedPreset expectedPresets[] = {
    { "Default", "Guitar", { 0, 1, 2, 3 } },           { "Classic Rock Crunch", "Guitar", { 0, 1, 2, 3 } },
    { "Edge of Breakup", "Guitar", { 0, 1, 2, 3 } },   { "Punk Rock Wall", "Guitar", { 0, 1, 2, 3 } },
    { "Pop-Punk Rhythm", "Guitar", { 0, 1, 2, 3 } },   { "Hard Rock Lead", "Guitar", { 0, 1, 2, 3 } },
    { "Thrash Rhythm", "Guitar", { 0, 1, 2, 3 } },     { "Modern Metal", "Guitar", { 0, 1, 2, 3 } },
    { "Djent Tight", "Guitar", { 0, 1, 2, 3 } },       { "Mark Thrash V", "Guitar", { 0, 1, 2, 3 } },
    { "Mark Singing Lead", "Guitar", { 0, 1, 2, 3 } }, { "Doom Fuzz", "Guitar", { 0, 1, 2, 3 } },
    { "Bass: SVT Rock", "Bass", { 0, 1, 2, 3 } },      { "Bass: Punk Grind", "Bass", { 0, 1, 2, 3 } },
    { "Bass: Metal Drive", "Bass", { 1, 0, 2, 3 } },   { "Bass: Vintage B-15", "Bass", { 0, 1, 2, 3 } },
};

struct SpotValue
{
    int program;
    const char* id;
    float value;
};

// Values are in each parameter's own units, not normalised to 0..1. They are written out here
// rather than read from the preset list, so an accidental edit of that list shows up.
const SpotValue spotValues[] = {
    { 1, "ampModel", 0.0f },     { 1, "micBOn", 1.0f },     { 1, "micMix", 35.0f },     { 3, "gateThreshold", -62.0f },
    { 5, "dlyTime", 420.0f },    { 6, "micADist", 1.5f },   { 6, "cabLowCut", 70.0f },  { 7, "cabHighCut", 9000.0f },
    { 8, "gateRelease", 40.0f }, { 8, "bstTight", 300.0f }, { 9, "geq3", -5.0f },       { 10, "dlyMode", 2.0f },
    { 10, "revDecay", 2.4f },    { 11, "drvType", 2.0f },   { 12, "ampMidFreq", 2.0f }, { 13, "ampUltraHi", 1.0f },
    { 14, "ampModel", 7.0f },    { 14, "ampBlend", 30.0f }, { 15, "micADist", 15.0f },
};

// Width of the parameter's range, used to scale tolerances: a range of 0 to 10 allows an error of
// 0.001. The id must name an existing parameter, since the pointer is used unchecked.
float rangeOf (RigmontProcessor& p, const juce::String& id)
{
    const auto& range = p.getParameterState().getParameter (id)->getNormalisableRange();
    return range.end - range.start;
}
} // namespace

TEST (FactoryPresets, NamesCategoriesAndOrders)
{
    RigmontProcessor p;
    const auto& presets = factoryPresets();
    ASSERT_EQ (p.getNumPrograms(), 16);
    // Fatal on purpose: the loop below indexes both lists up to 15.
    ASSERT_EQ (presets.size(), std::size (expectedPresets));

    for (int i = 0; i < 16; ++i)
    {
        const auto& expected = expectedPresets[i];
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (p.getProgramName (i), expected.name);
        EXPECT_EQ (presets[(size_t) i].category, expected.category);

        // Reversed first, because most presets expect the default order and would pass even if
        // selection left the order alone.
        p.setChainOrder ({ 3, 2, 1, 0 });
        p.setCurrentProgram (i);
        EXPECT_EQ (p.getCurrentProgram(), i);
        EXPECT_EQ (p.getCurrentPresetName(), expected.name);
        EXPECT_EQ (p.getChainOrder(), expected.order);
    }
}

TEST (FactoryPresets, SpotValues)
{
    RigmontProcessor p;
    for (const auto& spot : spotValues)
    {
        p.setCurrentProgram (spot.program);
        EXPECT_NEAR (valueOf (p, spot.id), spot.value, 1e-4f * rangeOf (p, spot.id)) << spot.program << " " << spot.id;
    }
}

TEST (FactoryPresets, ListedValuesLandAndEverythingElseIsDefault)
{
    RigmontProcessor p;
    const auto& presets = factoryPresets();
    for (int i = 0; i < (int) presets.size(); ++i)
    {
        SCOPED_TRACE (presets[(size_t) i].name);
        // Start far from the defaults so that a missed reset shows.
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);

        p.setCurrentProgram (i);

        std::set<juce::String> listed;
        for (const auto& [id, value] : presets[(size_t) i].values)
        {
            // Must come before valueOf and rangeOf, which need the parameter to exist.
            ASSERT_NE (p.getParameterState().getParameter (id), nullptr)
                << id; // a misspelt ID would be skipped silently
            EXPECT_TRUE (listed.insert (id).second) << id << " listed twice";
            EXPECT_NEAR (valueOf (p, id), value, 1e-4f * rangeOf (p, id)) << id;
        }
        for (auto* parameter : p.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID;
            if (listed.count (id) == 0)
            {
                // Compared in normalised form, so one fixed tolerance suits every parameter
                // whatever its units.
                EXPECT_NEAR (parameter->getValue(), parameter->getDefaultValue(), 1e-6f) << id;
            }
        }
    }
}

TEST (FactoryPresets, SelectingAPresetResetsTheOrderAndSwitchesUnlistedStagesOff)
{
    RigmontProcessor p;
    p.setCurrentProgram (14); // "Bass: Metal Drive"
    // Proves that the compressor was on beforehand, so the zero expected below can only come from
    // the second selection.
    ASSERT_EQ (valueOf (p, "compOn"), 1.0f);
    p.setCurrentProgram (5); // "Hard Rock Lead"
    EXPECT_EQ (p.getChainOrder(), defaultChainOrder);
    for (const char* id : { "compOn", "gateOn", "geqOn" })
        EXPECT_EQ (valueOf (p, id), 0.0f) << id;
}

TEST (FactoryPresets, ProgramIndexBounds)
{
    RigmontProcessor p;
    // A program other than 0, so that falling back to the first preset on a bad index would be
    // noticed.
    p.setCurrentProgram (3);
    const auto before = saveState (p);
    // -1 and 16 lie just outside the valid 0 to 15; the others are far out.
    for (int index : { -1, 16, 1000, std::numeric_limits<int>::min() })
    {
        p.setCurrentProgram (index);
        EXPECT_EQ (p.getCurrentProgram(), 3) << index;
        EXPECT_TRUE (p.getProgramName (index).isEmpty()) << index;
    }
    EXPECT_EQ (saveState (p), before);
    EXPECT_EQ (p.getProgramName (15), "Bass: Vintage B-15");
}

TEST (FactoryPresets, SelectingAPresetKeepsTheImpulseFiles)
{
    // Deletes the file when destroyed; declared before the processor, it outlives it.
    juce::TemporaryFile fileHolder (".wav");
    const auto impulse = writeTestImpulse (fileHolder.getFile());
    RigmontProcessor p;
    // The path enters through an edited saved state, not through a file-loading call.
    auto saved = xmlOf (saveState (p));
    saved->setAttribute ("irB", impulse.getFullPathName());
    restore (p, blobOf (*saved));

    p.setCurrentProgram (7);
    EXPECT_EQ (xmlOf (saveState (p))->getStringAttribute ("irB"), impulse.getFullPathName());
}

TEST (FactoryPresets, EveryPresetRendersTheDemoPhraseToFiniteSound)
{
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    const auto phrase = makeDemoPhrase (rate, 2.0);
    const auto& presets = factoryPresets();

    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        RigmontProcessor p;
        ASSERT_EQ (applyPreset (p, juce::String (preset.name)), "");
        // JUCE's prepareToPlay does not store the rate and block size in the base class, so they
        // are set separately first.
        p.setRateAndBufferSizeDetails (rate, block);
        p.prepareToPlay (rate, block);

        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        double peak = 0.0;
        bool finite = true;
        for (size_t start = 0; start < phrase.size(); start += block)
        {
            // The last block may be shorter: 600 samples would run as 256, 256 and 88.
            const int n = (int) std::min<size_t> (block, phrase.size() - start);
            // Refers to the memory of buffer without copying, so the processor sees exactly n
            // samples.
            juce::AudioBuffer<float> io (buffer.getArrayOfWritePointers(), 2, n);
            for (int ch = 0; ch < 2; ++ch)
                io.copyFrom (ch, 0, phrase.data() + start, n);
            p.processBlock (io, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float v = io.getSample (ch, i);
                    // Stays false once a bad sample appears. The peak alone would miss a NaN,
                    // because std::max keeps the old peak when compared with one.
                    finite = finite && std::isfinite (v);
                    peak = std::max (peak, (double) std::abs (v));
                }
        }
        EXPECT_TRUE (finite);
        EXPECT_GT (peak, 0.01); // -40 dBFS: clearly not silent
    }
}
