/*
 * Checks how a size between 0 and 1 selects what a capture plays, for containers of whole
 * submodels and for a WaveNet that runs on fewer channels. The tests go from the breakpoints, to
 * the part or channel counts picked on either side of them, to the sound itself compared with a
 * reference run at the same size.
 */
#include "neural/CaptureSizes.h"
#include "tests/neural/NeuralTestCases.h"

#include <gtest/gtest.h>

namespace vrig
{
namespace
{
using test::container;
using test::slimmable;

// The number beside each part is the upper end of its range, itself excluded: 0.5 already plays
// the second part.
const NeuralBlueprint a2 = container ({ { 0.5, trainerA2 (3) }, { 1.0, trainerA2 (8) } });
const NeuralBlueprint threeParts = container ({ { 0.33, trainerWaveNet (TrainerSize::nano) },
                                                { 0.66, test::lstm (1, 6) },
                                                { 1.0, trainerWaveNet (TrainerSize::feather) } });

TEST (CaptureSizes, BreakpointsAreWhereWhatPlaysChanges)
{
    using V = std::vector<double>;
    EXPECT_EQ (sizeBreakpoints (a2), V ({ 0.5 }));
    EXPECT_EQ (sizeBreakpoints (threeParts), V ({ 0.33, 0.66 }));
    // One layer array changes at 1/3 and 2/3 and the other at 1/2; the result is both sets merged
    // in ascending order.
    EXPECT_EQ (sizeBreakpoints (slimmable()), V ({ 1.0 / 3.0, 0.5, 2.0 / 3.0 }));
    EXPECT_TRUE (sizeBreakpoints (trainerWaveNet (TrainerSize::standard)).empty());
    EXPECT_TRUE (sizeBreakpoints (container ({ { 1.0, trainerLstm (4) } })).empty());
    // Layers it cannot slice: it plays at its full size only.
    auto grouped = slimmable();
    grouped.layerArrays[0].inputGroups = 2;
    EXPECT_FALSE (isSlimmable (grouped));
    EXPECT_TRUE (isSlimmable (a2));
    EXPECT_FALSE (isSlimmable (trainerA2 (8)));
}

TEST (CaptureSizes, EachSizePicksItsPartAsTheFormatSays)
{
    struct Pick
    {
        double size;
        size_t submodel;
        std::vector<int> channels;
        const char* described;
    };
    // Sizes sit just beside or on the breakpoints: 0.32 and 0.34 straddle both 0.33 and 1/3, and
    // 0.5 shows that a breakpoint belongs to the range above it. A size beyond the control, 7.0,
    // picks the same as 1.0.
    const Pick picks[] = {
        { 0.0, 0, { 2, 1 }, "2 of 6, 1 of 4 channels" },  { 0.32, 0, { 2, 1 }, "2 of 6, 1 of 4 channels" },
        { 0.34, 1, { 4, 1 }, "4 of 6, 1 of 4 channels" }, { 0.5, 1, { 4, 4 }, "4 of 6, 4 of 4 channels" },
        { 0.7, 2, { 6, 4 }, "6 of 6, 4 of 4 channels" },  { 1.0, 2, { 6, 4 }, "6 of 6, 4 of 4 channels" },
        { 7.0, 2, { 6, 4 }, "6 of 6, 4 of 4 channels" },
    };
    for (const auto& p : picks)
    {
        EXPECT_EQ (submodelIndexAt (threeParts, p.size), p.submodel) << p.size;
        EXPECT_EQ (slimChannelsAt (slimmable(), p.size), p.channels) << p.size;
        EXPECT_EQ (describeSize (slimmable(), p.size), p.described) << p.size;
        // Descriptions count submodels from 1, while submodelIndexAt counts from 0.
        EXPECT_EQ (describeSize (threeParts, p.size), "submodel " + std::to_string (p.submodel + 1) + " of 3");
    }
    // A capture with a single size has nothing to describe.
    EXPECT_EQ (describeSize (trainerLstm(), 0.5), "");
}

TEST (CaptureSizes, EverySizePlaysAsTheReferenceAtThatSize)
{
    const auto x = test::testInput (2000);
    struct Sized
    {
        const char* what;
        NeuralBlueprint blueprint;
    };
    const Sized captures[] = { { "slimmable WaveNet", slimmable() },
                               { "A2 container", a2 },
                               { "container of three", threeParts } };
    for (const auto& c : captures)
        for (double size : { 0.0, 0.3, 0.4, 0.5, 0.6, 0.9, 1.0 })
        {
            // Resolving a size must leave an ordinary blueprint: valid by itself and with no sizes
            // left to choose.
            const auto plain = blueprintAtSize (c.blueprint, size);
            ASSERT_EQ (describeBlueprintProblem (plain), "") << c.what << " at " << size;
            EXPECT_FALSE (isSlimmable (plain));
            const auto reference = test::runReference (c.blueprint, x, size);
            // A nearly silent reference would say little about the match, so it has to be audible
            // first.
            ASSERT_GT (test::rms (reference), 1.0e-3) << c.what << " at " << size;
            // Both runs get the whole blueprint and the size, so a wrong choice of part shows up
            // here as well as wrong arithmetic.
            const double error =
                test::relativeRms (test::runNetwork (c.blueprint, widestNeuralKernels(), x, size), reference);
            EXPECT_LT (error, 1.0e-4) << c.what << " at " << size;
        }
}

} // namespace
} // namespace vrig
