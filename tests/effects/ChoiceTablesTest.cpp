#include "effects/DelayStage.h"
#include "effects/ModulationStage.h"
#include "effects/ReverbStage.h"
#include "engine/ToneStack.h"

#include <gtest/gtest.h>

#include <string>

using namespace vrig;

// The choice texts of the parameters are read from these tables by index,
// so an index outside a table (a stale or corrupt value) must land on a row.
TEST (ChoiceTables, IndicesOutsideATableAreClampedIntoIt)
{
    struct Case
    {
        const char* table;
        const char* (*nameOf) (int);
        int count;
        const char *first, *last;
    };
    const Case cases[] = {
        { "delay modes", delayModeName, DelayStage::numModes, "Digital", "Slapback" },
        { "modulation modes", modulationModeName, ModulationStage::numModes, "Chorus", "Phaser" },
        { "reverb types", [] (int i) { return reverbType (i).name; }, numReverbTypes, "Plate", "Chamber" },
        { "mid frequencies", [] (int i) { return midFrequency (i).name; }, numMidFrequencies, "220 Hz", "3 kHz" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (std::string (c.nameOf (0)), c.first) << c.table;
        EXPECT_EQ (std::string (c.nameOf (c.count - 1)), c.last) << c.table;
        EXPECT_EQ (std::string (c.nameOf (-1)), c.first) << c.table;
        EXPECT_EQ (std::string (c.nameOf (c.count)), c.last) << c.table;
        EXPECT_EQ (std::string (c.nameOf (1000)), c.last) << c.table;
    }
}
