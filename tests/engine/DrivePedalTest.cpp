/*
 * Checks the drive pedal's type names, its gain range per type, when it rebuilds its filters, and
 * its dry path. A rebuild can't be seen from outside, so it is inferred from two pedals whose tone
 * differs by less than the threshold: their outputs stay identical until something makes them take
 * up their own tone. The other tests compare returned values or processed noise with fixed
 * figures.
 */
#include "engine/DrivePedal.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <string>

using namespace vrig;

namespace
{
constexpr double fs4x = 192000.0;

EngineSettings driveSettings (int type)
{
    EngineSettings s;
    s.drvOn = true;
    s.drvType = type;
    return s;
}
} // namespace

TEST (DrivePedal, TypeNamesFallBackToScreamer)
{
    // 4 and -1 lie just outside the valid indices and must give the first name.
    const std::pair<int, std::string> cases[] = {
        { 0, "Screamer" },   { 1, "Distortion" }, { 2, "Fuzz" },
        { 3, "Bass Drive" }, { 4, "Screamer" },   { -1, "Screamer" },
    };
    for (const auto& [index, name] : cases)
        EXPECT_EQ (driveTypeName (index), name) << index;
}

TEST (DrivePedal, GainRangesPerType)
{
    struct Case
    {
        int type;
        float lowDb, highDb;
    };
    const Case cases[] = { { 0, 0.0f, 41.0f }, { 1, 6.0f, 60.0f }, { 2, 10.0f, 40.0f }, { 3, 6.0f, 46.0f } };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (DrivePedal::driveGainDb (c.type, 0.0f), c.lowDb) << c.type;
        EXPECT_FLOAT_EQ (DrivePedal::driveGainDb (c.type, 10.0f), c.highDb) << c.type;
        // The knob is clamped to its travel.
        EXPECT_FLOAT_EQ (DrivePedal::driveGainDb (c.type, 12.0f), c.highDb) << c.type;
        EXPECT_FLOAT_EQ (DrivePedal::driveGainDb (c.type, -1.0f), c.lowDb) << c.type;
    }
}

// Two pedals get the same changes except that one had its tone nudged by
// 0.0008 beforehand (below the redesign threshold). If a change redesigns,
// the nudged pedal picks up its slightly different tone and the outputs part.
TEST (DrivePedal, RedesignsOnlyOnTypeOrToneChange)
{
    struct Case
    {
        const char* change;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*apply) (EngineSettings&);
        bool redesigns;
    };
    const Case cases[] = {
        { "drive", [] (EngineSettings& s) { s.drvDrive = 8.0f; }, false },
        { "level", [] (EngineSettings& s) { s.drvLevel = -6.0f; }, false },
        { "blend", [] (EngineSettings& s) { s.drvBlend = 0.4f; }, false },
        { "tone by 0.002", [] (EngineSettings& s) { s.drvTone += 0.002f; }, true },
        { "type", [] (EngineSettings& s) { s.drvType = 1; }, true },
    };
    const auto input = test::noise (4096, 0.3f);

    for (const auto& c : cases)
    {
        DrivePedal reference, nudged;
        auto s = driveSettings (0);
        reference.prepare (fs4x);
        reference.update (s);
        nudged.prepare (fs4x);
        auto n = s;
        n.drvTone += 0.0008f;
        nudged.update (n);

        auto a = input, b = input;
        reference.process (a.data(), 2048);
        nudged.process (b.data(), 2048);
        // Sets the baseline: with the first halves equal, a difference found after the change can
        // only come from the second half.
        ASSERT_EQ (a, b) << "a sub-threshold tone move must not redesign";

        c.apply (s);
        c.apply (n);
        reference.update (s);
        nudged.update (n);
        // Continues from the state left by the first half, with no new prepare, as a setting
        // change during playing would.
        reference.process (a.data() + 2048, 2048);
        nudged.process (b.data() + 2048, 2048);
        EXPECT_EQ (a != b, c.redesigns) << c.change;
    }
}

TEST (DrivePedal, ZeroBlendGivesDryTimesLevel)
{
    for (int type = 0; type < numDriveCircuits; ++type)
    {
        DrivePedal pedal;
        pedal.prepare (fs4x);
        auto s = driveSettings (type);
        s.drvBlend = 0.0f;
        s.drvLevel = -6.0f;
        pedal.update (s);
        // Half a second is 96000 samples, nearly 17 time constants of the 30 ms smoother, so the
        // last 100 samples are well past the fade-in.
        auto x = test::noise (int (fs4x * 0.5), 0.5f);
        const auto dry = x;
        pedal.process (x.data(), (int) x.size());
        // After the 30 ms level fade-in the output is the dry signal at -6 dB
        // (the 32-bit smoother settles within about 0.003 dB).
        for (size_t i = x.size() - 100; i < x.size(); ++i)
            ASSERT_NEAR (x[i], dry[i] * 0.50118723f, 4e-4f * std::fabs (dry[i])) << "type " << type;
    }
}
