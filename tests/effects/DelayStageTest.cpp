#include "support/StereoBuffers.h"
#include "effects/DelayStage.h"
#include "effects/SyncDivisions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vrig;
using namespace vrig::test;

namespace
{
// A clean echo: no ducking, filters wide open, each side hearing its own line.
EngineSettings plainEcho()
{
    EngineSettings s;
    s.dlyOn = true;
    s.dlyMode = DelayStage::digital;
    s.dlyFeedback = 0.0f;
    s.dlyHp = 20.0f;
    s.dlyLp = 20000.0f;
    s.dlyDuck = 0.0f;
    s.dlyWidth = 1.0f;
    s.dlyMix = 1.0f;
    return s;
}

size_t loudestSample (const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::fabs (x[i]) > std::fabs (x[best]))
            best = i;
    return best;
}
} // namespace

TEST (DelayStage, SyncDivisionNamesAreTheChoiceTexts)
{
    const char* expected[] = { "Free", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8",
                               "1/8D", "1/4T", "1/4",   "1/4D", "1/2",   "1/2D", "1 Bar" };
    ASSERT_EQ (numSyncDivisions, 14);
    for (int row = 0; row < numSyncDivisions; ++row)
        EXPECT_EQ (std::string (syncDivisions[(size_t) row].name), expected[row]);
    EXPECT_STREQ (syncDivision (-4).name, "Free");
    EXPECT_STREQ (syncDivision (40).name, "1 Bar");
}

TEST (DelayStage, EchoTimeFollowsSyncTempoAndLimits)
{
    struct Case
    {
        int sync;
        float timeMs;
        double bpm;
        float expectedMs;
    };
    const Case cases[] = {
        { 9, 380.0f, 120.0, 500.0f },                                  // "1/4" at 120 bpm
        { 13, 380.0f, 60.0, 2500.0f },                                 // "1 Bar" at 60 bpm would be 4000 ms
        { 13, 380.0f, 0.0, 2000.0f },                                  // no host tempo: 120 bpm
        { 2, 380.0f, 120.0, 500.0f / 6.0f },                           // "1/16T"
        { 40, 380.0f, 120.0, 2000.0f },                                // rows past the table read "1 Bar"
        { 0, 380.0f, 60.0, 380.0f },                                   // "Free" ignores the tempo
        { -2, 380.0f, 60.0, 380.0f },        { 0, 0.2f, 120.0, 1.0f }, // free times are held to 1 .. 2500 ms
        { 0, 9000.0f, 120.0, 2500.0f },
    };
    for (const auto& c : cases)
    {
        EngineSettings s = plainEcho();
        s.dlySync = c.sync;
        s.dlyTime = c.timeMs;
        s.tempoBpm = c.bpm;
        DelayStage delay;
        prepareStage (delay, s);
        EXPECT_NEAR (delay.delayTimeMs(), c.expectedMs, 1e-3f) << "sync " << c.sync << " bpm " << c.bpm;

        // The echo of a click arrives one sample after the delay time (the
        // read happens before the write).
        const size_t target = (size_t) std::lround (c.expectedMs * 48.0) + 1;
        Stereo x (target + 200);
        x.left[0] = x.right[0] = 1.0f;
        runBlocks (delay, x);
        x.left[0] = 0.0f;
        EXPECT_NEAR ((double) loudestSample (x.left), (double) target, 2.0) << "sync " << c.sync;
    }
}

TEST (DelayStage, FeedbackPerEchoIsLimitedAndSlapbackIsShort)
{
    struct Case
    {
        int mode;
        float expectedRatio;
    };
    const Case cases[] = { { DelayStage::digital, 0.95f }, { DelayStage::slapback, 0.285f } };
    for (const auto& c : cases)
    {
        EngineSettings s = plainEcho();
        s.dlyMode = c.mode;
        s.dlyFeedback = 1.0f; // beyond the limit
        s.dlyTime = 100.0f;
        DelayStage delay;
        prepareStage (delay, s);

        // A 400 Hz burst sits in the flat part of every echo filter.
        const size_t period = 4801; // one echo: 100 ms plus the read sample
        Stereo x (4 * period);
        for (size_t i = 0; i < 2400; ++i)
            x.left[i] = x.right[i] = 0.5f * (float) std::sin (2.0 * vrig::test::pi * 400.0 * (double) i / testRate);
        const std::vector<float> dry = x.left;
        runBlocks (delay, x);
        for (size_t i = 0; i < x.size(); ++i)
            x.left[i] -= dry[i];

        const double first = energy (x.left, period, 2 * period);
        const double second = energy (x.left, 2 * period, 3 * period);
        EXPECT_NEAR (std::sqrt (second / first), c.expectedRatio, 0.003) << "mode " << c.mode;
    }
}

TEST (DelayStage, PingPongAlternatesSidesFromOneSidedInput)
{
    EngineSettings s = plainEcho();
    s.dlyMode = DelayStage::pingPong;
    s.dlyFeedback = 0.6f;
    s.dlyTime = 100.0f;
    DelayStage delay;
    prepareStage (delay, s);

    const size_t period = 4801;
    Stereo x (4 * period);
    x.left[0] = 1.0f; // the right input stays silent
    runBlocks (delay, x);
    x.left[0] = 0.0f;

    for (int echo = 1; echo <= 3; ++echo)
    {
        const size_t from = (size_t) echo * period - 100, to = (size_t) echo * period + 200;
        const double l = energy (x.left, from, to), r = energy (x.right, from, to);
        const bool expectLeft = echo % 2 == 1;
        const double loud = expectLeft ? l : r, quiet = expectLeft ? r : l;
        EXPECT_GT (loud, 1e-4) << "echo " << echo;
        EXPECT_LT (quiet, 1e-6 * loud) << "echo " << echo;
    }
}

TEST (DelayStage, FullDuckingSettlesAtOneSeventh)
{
    // A +-0.5 square wave keeps |mid| at exactly 0.5 while still passing the
    // echo filters; ducking only scales the echoes, so the two runs differ
    // by the ducking gain alone.
    auto wet = [] (float duck) {
        EngineSettings s = plainEcho();
        s.dlyDuck = duck;
        s.dlyTime = 50.0f;
        DelayStage delay;
        prepareStage (delay, s);
        Stereo x ((size_t) testRate * 2);
        for (size_t i = 0; i < x.size(); ++i)
            x.left[i] = x.right[i] = (i / 60) % 2 == 0 ? 0.5f : -0.5f;
        runBlocks (delay, x);
        for (size_t i = 0; i < x.size(); ++i)
            x.left[i] -= (i / 60) % 2 == 0 ? 0.5f : -0.5f;
        return x.left;
    };
    const auto ducked = wet (1.0f), open = wet (0.0f);
    const size_t from = ducked.size() - 4800;
    EXPECT_NEAR (std::sqrt (energy (ducked, from, ducked.size()) / energy (open, from, open.size())), 1.0 / 7.0, 1e-4);
}
