// Graphic EQ and post EQ: flat bands are skipped bit-exactly, redesigns
// follow their thresholds.
#include "effects/PostEq.h"
#include "engine/GraphicEq.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;

// The signal comes in by value, so the caller's vector stays untouched for comparison, while the
// equaliser comes by reference and keeps its filter state from call to call.
std::vector<float> throughGraphicEq (GraphicEq& eq, std::vector<float> x)
{
    eq.process (x.data(), (int) x.size());
    return x;
}

// The third band alone gets a gain. The other four stay at 0 dB and are skipped, so any change in
// the output must come from that one band.
GraphicEq preparedGraphicEq (float band3Db)
{
    GraphicEq eq;
    eq.prepare (fs);
    const float gains[5] = { 0.0f, 0.0f, band3Db, 0.0f, 0.0f };
    eq.update (gains);
    return eq;
}

EngineSettings postEqSettings()
{
    EngineSettings s;
    s.eqOn = true;
    return s;
}

// Both channels get a copy of the same signal, so a caller can also check that left and right come
// out identical.
std::pair<std::vector<float>, std::vector<float>> throughPostEq (PostEq& eq, const std::vector<float>& x)
{
    auto l = x, r = x;
    eq.process (l.data(), r.data(), (int) x.size());
    return { l, r };
}
} // namespace

TEST (GraphicEq, SkipsBandsBelowOneHundredthOfADecibel)
{
    const auto x = test::noise (2048, 0.5f);
    // 0.005 lies inside the 0.01 dB limit and 0.05 outside it. Both signs appear because the limit
    // applies to the size of the gain, so cuts count as well as boosts.
    const std::pair<float, bool> cases[] = {
        { 0.0f, false }, { 0.005f, false }, { -0.005f, false }, { 0.05f, true }, { -0.05f, true }
    };
    for (const auto& [gain, changes] : cases)
    {
        auto eq = preparedGraphicEq (gain);
        // The comparison is exact on purpose: a skipped band must return every sample bit for bit,
        // not merely something close to flat.
        EXPECT_EQ (throughGraphicEq (eq, x) != x, changes) << gain;
    }
}

TEST (GraphicEq, RedesignsOnlyAboveOneThousandthOfADecibel)
{
    const auto x = test::noise (2048, 0.5f);
    // A move from 3.0 to 3.0005 dB stays within the 0.001 dB threshold and keeps the old
    // coefficients, while 3.002 goes past it and gives new ones.
    const std::pair<float, bool> cases[] = { { 0.0005f, false }, { 0.002f, true } };
    for (const auto& [move, redesigns] : cases)
    {
        auto reference = preparedGraphicEq (3.0f);
        auto moved = preparedGraphicEq (3.0f);
        const float gains[5] = { 0.0f, 0.0f, 3.0f + move, 0.0f, 0.0f };
        moved.update (gains);
        // Neither equaliser has processed audio before, so both start from equal state and their
        // outputs can differ only if the second update changed the coefficients.
        EXPECT_EQ (throughGraphicEq (reference, x) != throughGraphicEq (moved, x), redesigns) << move;
    }
}

TEST (GraphicEq, LowBandBoostsTwelveDecibelsAtItsCentre)
{
    GraphicEq eq;
    eq.prepare (fs);
    const float gains[5] = { 12.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    eq.update (gains);
    EXPECT_NEAR (test::steadyGainDb ([&] (float* x, int n) { eq.process (x, n); }, 80.0, fs), 12.0, 0.05);
}

TEST (PostEq, SkipsFlatBandsBitExactly)
{
    struct Case
    {
        bool on;
        float gainDb;
        bool changes;
    };
    // Unlike 0.005, a gain of exactly 0.01 dB already counts as active. The last row shows that
    // the main switch wins over the gain: 6 dB with the EQ off must still leave the signal
    // untouched.
    const Case cases[] = { { true, 0.0f, false },
                           { true, 0.005f, false },
                           { true, -0.005f, false },
                           { true, 0.01f, true },
                           { false, 6.0f, false } };
    const auto x = test::noise (2048, 0.5f);
    for (const auto& c : cases)
    {
        PostEq eq;
        eq.prepare (fs);
        auto s = postEqSettings();
        s.eqOn = c.on;
        s.eqFreq[0] = 250.0f; // designs band 1 but leaves it flat
        s.eqGain[2] = c.gainDb;
        eq.update (s);
        const auto [l, r] = throughPostEq (eq, x);
        EXPECT_EQ (l != x, c.changes) << c.gainDb << (c.on ? " on" : " off");
        EXPECT_EQ (r, l);
    }
}

// Two settings that must give the same filter (clamps) or must not.
TEST (PostEq, ClampsAndExactChangeRedesign)
{
    struct Case
    {
        const char* what;
        int band;
        float freqA, qA, freqB, qB;
        bool same;
    };
    // The outer bands, 0 and 4, read the Q setting as a shelf slope held between 0.3 and 1, while
    // band 2 reads it as a Q of at least 0.1. The frequency limit is 0.49 x 48000 = 23520 Hz, so
    // 30000 lands there. The last row moves by 0.001 Hz, about eight float steps at 1500, which is
    // enough to redesign because frequency has no threshold.
    const Case cases[] = {
        { "slope 2 acts as 1", 4, 9000.0f, 2.0f, 9000.0f, 1.0f, true },
        { "slopes below 0.3 act alike", 4, 9000.0f, 0.1f, 9000.0f, 0.25f, true },
        { "low shelf slopes below 0.3 act alike", 0, 100.0f, 0.05f, 100.0f, 0.2f, true },
        { "low shelf slope 0.3 and 0.5 differ", 0, 100.0f, 0.3f, 100.0f, 0.5f, false },
        { "Q below 0.1 acts alike", 2, 1500.0f, 0.05f, 1500.0f, 0.08f, true },
        { "frequency above 0.49 fs", 4, 30000.0f, 0.7f, 23520.0f, 0.7f, true },
        { "tiny frequency move redesigns", 2, 1500.0f, 1.0f, 1500.001f, 1.0f, false },
    };
    const auto x = test::noise (2048, 0.5f);
    for (const auto& c : cases)
    {
        PostEq a, b;
        a.prepare (fs);
        b.prepare (fs);
        auto sa = postEqSettings(), sb = postEqSettings();
        // The band needs an audible gain here. At 0 dB it would be skipped and every pair would
        // compare equal.
        sa.eqGain[c.band] = sb.eqGain[c.band] = 6.0f;
        sa.eqFreq[c.band] = c.freqA;
        sa.eqQ[c.band] = c.qA;
        sb.eqFreq[c.band] = c.freqB;
        sb.eqQ[c.band] = c.qB;
        // Both start from the same design so only the second update can part them.
        a.update (sb);
        b.update (sb);
        a.update (sa);
        const auto outA = throughPostEq (a, x);
        const auto outB = throughPostEq (b, x);
        EXPECT_EQ (outA == outB, c.same) << c.what;
        EXPECT_EQ (outA.first, outA.second) << c.what;
    }
}

TEST (PostEq, SkippedBandResumesWithItsFrozenState)
{
    const auto x = test::noise (1024, 0.5f);
    PostEq paused, continuous;
    auto s = postEqSettings();
    s.eqGain[1] = 6.0f;
    // The same first block leaves both equalisers with equal, non-zero filter state, so a later
    // difference can come only from the pause.
    for (auto* eq : { &paused, &continuous })
    {
        eq->prepare (fs);
        eq->update (s);
        throughPostEq (*eq, x);
    }
    auto flat = s;
    flat.eqGain[1] = 0.0f;
    paused.update (flat);
    // The block must pass bit for bit, which also shows that the band really was skipped and not
    // run with flat coefficients.
    EXPECT_EQ (throughPostEq (paused, x).first, x);
    paused.update (s);
    // The paused band continues from where it stopped, as if the flat block never happened.
    EXPECT_EQ (throughPostEq (paused, x), throughPostEq (continuous, x));
}
