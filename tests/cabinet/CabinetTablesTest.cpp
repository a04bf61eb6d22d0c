/*
 * Pins the cabinet and microphone tables: an index outside the range yields the first or last row,
 * and the special settings sit in the expected rows.
 */
#include "cabinet/CabinetTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vrig;

TEST (CabinetTables, AccessorsClampTheIndex)
{
    EXPECT_STREQ (cabinetName (-3), "4x12 V30 (Recto)");
    EXPECT_STREQ (cabinetName (7), "4x10 Bass + Horn");
    EXPECT_STREQ (cabinetShortName (99), "4x10 HORN");
    EXPECT_STREQ (cabinetShortName (3), "2x12 OPEN");
    EXPECT_STREQ (micName (5), "Dynamic 7B");
    EXPECT_STREQ (micName (-1), "Dynamic 57");
    // Comparing addresses shows that the accessor returns the table's own row, not an equal copy.
    EXPECT_EQ (&cabinetModel (12), &cabinetModels.back());
    EXPECT_EQ (&micModel (-4), &micModels.front());
}

TEST (CabinetTables, OnlyOneOpenBackAndOneHornAndDistinctSeeds)
{
    std::set<uint32_t> seeds;
    for (int i = 0; i < numCabinetModels; ++i)
    {
        const auto& c = cabinetModels[(size_t) i];
        EXPECT_EQ (c.openBackHz > 0.0, std::string (c.name) == "2x12 Open Back");
        EXPECT_EQ (c.hasHorn, std::string (c.name) == "4x10 Bass + Horn");
        // A set drops duplicates, so its size reaches the row count only if the seeds all differ.
        seeds.insert (c.breakupSeed);
    }
    EXPECT_EQ (seeds.size(), (size_t) numCabinetModels);
}
