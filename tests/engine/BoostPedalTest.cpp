#include "engine/BoostPedal.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
constexpr double fs4x = 192000.0;
}

double boostGainDb (float tone, double frequency)
{
    BoostPedal boost;
    boost.prepare (fs4x);
    EngineSettings s;
    s.bstOn = true;
    s.bstGain = 0.0f;
    s.bstTight = 20.0f;
    s.bstTone = tone;
    boost.update (s);
    return test::steadyGainDb ([&] (float* x, int n) { boost.process (x, n); }, frequency, fs4x);
}

TEST (BoostPedal, ToneTiltsTrebleAboveCorner)
{
    struct Case
    {
        float tone, trebleDb;
    };
    const Case cases[] = { { 0.0f, -8.0f }, { 5.0f, 0.0f }, { 10.0f, 8.0f } };
    const double flatLow = boostGainDb (5.0f, 100.0), flatHigh = boostGainDb (5.0f, 60000.0);
    EXPECT_NEAR (flatHigh - flatLow, 0.0, 0.05) << "tone 5 is flat";
    for (const auto& c : cases)
    {
        // Unity at low frequencies; far above the 1500 Hz corner the
        // first-order shelf reaches its full gain.
        EXPECT_NEAR (boostGainDb (c.tone, 100.0) - flatLow, 0.0, 0.1) << "tone " << c.tone;
        EXPECT_NEAR (boostGainDb (c.tone, 60000.0) - flatHigh, c.trebleDb, 0.3) << "tone " << c.tone;
    }
}

TEST (BoostPedal, TightHighPassesAtItsMinimum)
{
    BoostPedal boost;
    boost.prepare (fs4x);
    EngineSettings s;
    s.bstOn = true;
    s.bstGain = 0.0f;
    s.bstTight = 20.0f;
    boost.update (s);
    auto run = [&] (float* x, int n) { boost.process (x, n); };
    EXPECT_NEAR (test::steadyGainDb (run, 20.0, fs4x), -3.1, 0.3);
}
