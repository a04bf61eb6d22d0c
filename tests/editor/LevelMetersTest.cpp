// The level meters fed tick by tick as the main panel feeds them: which
// segments light, how levels fall and how long a peak is held.
#include "editor/LevelMeters.h"
#include "editor/Palette.h"
#include "engine/Levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vrig;

namespace
{
// Time passes only through update(): one call is one tick, and 60 ticks make a second. The results
// therefore don't depend on a real timer.
class LevelMetersTest : public ::testing::Test
{
protected:
    LevelMeters meters;

    // 60 pixels high: ten segments per meter.
    void SetUp() override { meters.setBounds (0, 0, 66, 60); }

    // Peaks are linear gains and the reduction is in decibels. What the caller leaves out is fed
    // as silence or no reduction.
    void feed (int ticks, float inPeak, float outPeak = 0.0f, float reduction = 0.0f)
    {
        for (int i = 0; i < ticks; ++i)
            meters.update (inPeak, outPeak, reduction);
    }

    // Index 0 is the lowest segment of the input meter but the topmost of the reduction meter, so
    // the lists read in opposite directions.
    std::vector<bool> lit (int meter)
    {
        std::vector<bool> segments;
        for (int i = 0; i < LevelMeters::segmentCount (meters.getHeight()); ++i)
            segments.push_back (meters.getSegment (meter, i).lit);
        return segments;
    }
};

// Margins and gaps of 2 pixels leave 66 - 8 = 58 for three meters: 19, 19 and the remaining 20 for
// the last.
TEST_F (LevelMetersTest, MeterAreasAndSegmentCounts)
{
    const auto areas = LevelMeters::meterAreas (66, 270);
    EXPECT_EQ (areas[LevelMeters::input], juce::Rectangle<int> (2, 0, 19, 270));
    EXPECT_EQ (areas[LevelMeters::output], juce::Rectangle<int> (23, 0, 19, 270));
    EXPECT_EQ (areas[LevelMeters::reduction], juce::Rectangle<int> (44, 0, 20, 270));

    struct Case
    {
        int height, segments;
    };
    // The counts fit 4 pixels per segment after 17 are set aside, rounded down and never below
    // one: 43 / 4 gives 10 and 253 / 4 gives 63.
    for (auto c : { Case { 60, 10 }, Case { 270, 63 }, Case { 21, 1 }, Case { 22, 1 }, Case { 25, 2 }, Case { 0, 1 } })
        EXPECT_EQ (LevelMeters::segmentCount (c.height), c.segments) << c.height;

    // Too narrow for the normal layout: widths must not turn negative, and an area that still has
    // a size must respect the right margin.
    for (auto [w, h] : { std::pair { 0, 0 }, { 5, 5 }, { 13, 100 } })
        for (const auto& area : LevelMeters::meterAreas (w, h))
        {
            EXPECT_GE (area.getWidth(), 0);
            if (! area.isEmpty())
            {
                EXPECT_LE (area.getRight(), w - 2);
            }
        }
}

TEST_F (LevelMetersTest, StartDarkAndFallAtSeventyTwoDecibelsASecond)
{
    // Nothing played yet: every meter is dark, before and after a silent tick.
    for (int meter : { LevelMeters::input, LevelMeters::output, LevelMeters::reduction })
        EXPECT_EQ (lit (meter), std::vector<bool> (10, false)) << meter;
    feed (1, 0.0f);
    EXPECT_EQ (lit (LevelMeters::input), std::vector<bool> (10, false));
    EXPECT_EQ (lit (LevelMeters::output), std::vector<bool> (10, false));

    // A full-scale peak lights the whole meter; then the level falls.
    feed (1, 1.0f, 1.0f);
    EXPECT_EQ (lit (LevelMeters::input), std::vector<bool> (10, true));
    // 72 dB a second is 1.2 dB a tick, so 60 ticks bring a full-scale 0 dB down to -72.
    feed (60, 0.0f);
    EXPECT_FLOAT_EQ (meters.getLevel (LevelMeters::input), -72.0f);
    EXPECT_FLOAT_EQ (meters.getLevel (LevelMeters::output), -72.0f);
    feed (1, 0.0f); // the peak's hold has gone too
    EXPECT_EQ (lit (LevelMeters::input), std::vector<bool> (10, false));
    feed (59, 0.0f);
    EXPECT_FLOAT_EQ (meters.getLevel (LevelMeters::input), LevelMeters::floorDb);
}

TEST_F (LevelMetersTest, PeakNearFullScaleLightsTheRedTopSegmentAndHoldsItOneSecond)
{
    feed (90, 0.0f);
    feed (1, dbToGain (-3.0f));
    // Index 9 is the top one of the ten segments.
    const auto top = meters.getSegment (LevelMeters::input, 9);
    EXPECT_TRUE (top.lit);
    EXPECT_EQ (top.colour, Palette::red);
    EXPECT_EQ (meters.getSegment (LevelMeters::input, 8).colour, Palette::amber);
    EXPECT_EQ (meters.getSegment (LevelMeters::input, 7).colour, Palette::teal);
    EXPECT_LT (top.bounds.getY(), meters.getSegment (LevelMeters::input, 0).bounds.getY());

    // The level falls away below the held segment, which stays for 60 ticks.
    for (int tick = 1; tick <= LevelMeters::holdTicks; ++tick)
    {
        feed (1, 0.0f);
        ASSERT_TRUE (meters.getSegment (LevelMeters::input, 9).lit) << tick;
    }
    // After 60 ticks the level is at -3 - 72 = -75 dB, so the top segment is lit by the hold
    // alone.
    EXPECT_FALSE (meters.getSegment (LevelMeters::input, 8).lit);
    feed (1, 0.0f);
    EXPECT_FALSE (meters.getSegment (LevelMeters::input, 9).lit);
    // The hold does not sink like the level: it drops to the floor in a single tick.
    EXPECT_FLOAT_EQ (meters.getHold (LevelMeters::input), LevelMeters::floorDb);
}

TEST_F (LevelMetersTest, LouderPeakTakesOverTheHoldAtOnce)
{
    feed (90, 0.0f);
    feed (1, dbToGain (-30.0f));
    feed (10, 0.0f);
    // Only about ten of the sixty hold ticks have passed, so the new value shows that a louder
    // peak does not wait for the old hold to end.
    feed (1, dbToGain (-12.0f));
    EXPECT_FLOAT_EQ (meters.getHold (LevelMeters::input), -12.0f);
    // Each meter has a hold of its own; the silent output must not pick up the input's.
    EXPECT_FLOAT_EQ (meters.getHold (LevelMeters::output), LevelMeters::floorDb);
}

TEST_F (LevelMetersTest, GainReductionHangsFromTheTop)
{
    // One tick is enough to show the full reduction. 12 dB lights five of the ten segments.
    feed (1, 0.0f, 0.0f, 12.0f);
    const std::vector<bool> upperHalf { true, true, true, true, true, false, false, false, false, false };
    EXPECT_EQ (lit (LevelMeters::reduction), upperHalf);
    EXPECT_FLOAT_EQ (meters.getSegment (LevelMeters::reduction, 0).bounds.getY(), 2.0f);
    EXPECT_EQ (meters.getSegment (LevelMeters::reduction, 9).colour, Palette::red);

    // It falls 0.6 dB per tick once the reduction ends.
    feed (10, 0.0f);
    // Ten ticks at 0.6 dB take 12 down to 6.
    EXPECT_FLOAT_EQ (meters.getLevel (LevelMeters::reduction), 6.0f);
}

TEST_F (LevelMetersTest, ScreenReaderHearsHeldPeaksAndReduction)
{
    EXPECT_TRUE (meters.getWantsKeyboardFocus());
    const auto handler = meters.createAccessibilityHandler();
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getTitle(), "Level meters");
    // Asks the handler anew at each call, so the later check hears the current values.
    const auto spoken = [&] { return handler->getValueInterface()->getCurrentValueAsString(); };

    // The spoken numbers are rounded to whole decibels: -12.2 becomes -12 and 3.2 becomes 3.
    feed (1, dbToGain (-12.2f), dbToGain (-6.0f), 3.2f);
    EXPECT_EQ (spoken(), "Input -12 dB, output -6 dB, gain reduction 3 dB");
    // Long enough for the 60 ticks of hold to end and for the levels and the reduction to fall
    // away.
    feed (200, 0.0f);
    EXPECT_EQ (spoken(), "Input below -60 dB, output below -60 dB, gain reduction 0 dB");
}

// The same meters take the cases one after another, so a NaN that got into a level or hold would
// carry on into later ticks, as each level is worked out from the one before.
TEST_F (LevelMetersTest, BadReadingsKeepTheMetersFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float in, out, reduction;
    };
    for (auto c : { Case { nan, nan, nan }, Case { inf, -inf, inf }, Case { -1.0f, 1e30f, -5.0f } })
    {
        feed (3, c.in, c.out, c.reduction);
        for (int m = 0; m < LevelMeters::numMeters; ++m)
        {
            EXPECT_TRUE (std::isfinite (meters.getLevel (m))) << m;
            EXPECT_TRUE (std::isfinite (meters.getHold (m))) << m;
            // The reduction meter rests at 0 dB, the two level meters at their floor.
            EXPECT_GE (meters.getLevel (m), m == LevelMeters::reduction ? 0.0f : LevelMeters::floorDb);
        }
    }
}
} // namespace
