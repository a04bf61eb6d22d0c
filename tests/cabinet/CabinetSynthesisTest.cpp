/*
 * Tests the synthesized impulses by their properties: repeatability, length, delay and level per
 * band, along with the arrival delays of two microphones. Impulses are inspected sample by sample
 * or through analyseResponse, and band levels are summed or averaged as power rather than in dB.
 * Lengths and delays are counted in samples, so the expected numbers follow from rate, distance
 * and delay.
 */
#include "cabinet/CabinetResponse.h"
#include "cabinet/CabinetSynthesis.h"
#include "cabinet/ImpulseConditioning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;

// Adds the power 10^(dB / 10) of the analysis points inside the band. The sum grows with the
// number of points, so results compare only between calls with the same limits.
double bandEnergy (const std::vector<float>& h, double loHz, double hiHz)
{
    const auto r = analyseResponse (h, fs);
    double sum = 0.0;
    for (int i = 0; i < responsePoints; ++i)
        if (responseFrequency (i) >= loHz && responseFrequency (i) <= hiHz)
            sum += std::pow (10.0, r[(size_t) i] / 10.0);
    return sum;
}
} // namespace

TEST (CabinetSynthesis, SameInputsGiveIdenticalImpulses)
{
    const MicSettings mic { 2, 0.4f, 12.0f };
    const auto a = synthesizeCabinetImpulse (fs, 3, mic, 2.5);
    const auto b = synthesizeCabinetImpulse (fs, 3, mic, 2.5);
    ASSERT_EQ (a.size(), b.size());
    // memcmp demands identical bits; even 0.0 against -0.0 would fail.
    EXPECT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));

    // Another cabinet has its own ripple and tail.
    const auto c = synthesizeCabinetImpulse (fs, 4, mic, 2.5);
    // The cabinet does not enter the length here, and equal sizes keep the memcmp below inside
    // both buffers.
    ASSERT_EQ (a.size(), c.size());
    EXPECT_NE (0, std::memcmp (a.data(), c.data(), a.size() * sizeof (float)));
}

TEST (CabinetSynthesis, LengthGrowsWithDistanceAndDelay)
{
    struct Case
    {
        double rate;
        float distance;
        double delay;
        size_t length;
    };
    // Only the whole samples of the delay lengthen the impulse: 10.25 gives 2880 + 10 and 3.9
    // gives 17280 + 3.
    const Case cases[] = {
        { 48000.0, 1.0f, 0.0, 2880 },    // 60 ms
        { 48000.0, 0.2f, 10.25, 2890 },  // below 1 cm counts as 1 cm
        { 48000.0, 100.0f, 0.0, 17280 }, // 360 ms
        { 48000.0, 250.0f, 3.9, 17283 }, // above 100 cm counts as 100 cm
        { 44100.0, 1.0f, 0.0, 2646 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (synthesizeCabinetImpulse (c.rate, 0, { 0, 0.0f, c.distance }, c.delay).size(), c.length)
            << c.distance << " cm, delay " << c.delay;
}

TEST (CabinetSynthesis, FractionalTapSplitsBetweenNeighbours)
{
    double buffer[16] = {};
    // Position 10.25 leaves 0.75 * 2 = 1.5 on sample 10 and 0.25 * 2 = 0.5 on sample 11.
    addFractionalTap (buffer, 16, 10.25, 2.0);
    EXPECT_DOUBLE_EQ (buffer[10], 1.5);
    EXPECT_DOUBLE_EQ (buffer[11], 0.5);

    // Taps whose two samples do not both fit are dropped.
    for (const double position : { -0.5, 15.0, 15.5, 1e12, std::nan ("") })
        addFractionalTap (buffer, 16, position, 1.0);
    // The sum must still be that of the first tap alone. Position 15.0 is dropped too: its second
    // sample would be 16, outside the buffer, even though its weight is zero.
    double sum = 0.0;
    for (const double v : buffer)
        sum += v;
    EXPECT_DOUBLE_EQ (sum, 2.0);
}

TEST (CabinetSynthesis, ExtraDelayShiftsTheWholeImpulse)
{
    const MicSettings mic { 0, 0.25f, 2.0f };
    const auto plain = synthesizeCabinetImpulse (fs, 1, mic, 0.0);
    // A whole number of samples needs no interpolation, so the two impulses can be compared sample
    // for sample at an offset of 9.
    const auto late = synthesizeCabinetImpulse (fs, 1, mic, 9.0);
    ASSERT_EQ (late.size(), plain.size() + 9);

    float peak = 0.0f;
    for (const float v : plain)
        peak = std::max (peak, std::fabs (v));
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR (late[(size_t) i], 0.0f, 1e-6f * peak);
    // Compare before the fade-out of the shorter impulse.
    for (size_t i = 0; i + plain.size() / 10 < plain.size(); ++i)
        ASSERT_NEAR (late[i + 9], plain[i], 1e-5f * peak) << i;
}

TEST (CabinetSynthesis, ImpulseFollowsTheMagnitudeModel)
{
    // The minimum-phase impulse must carry the model's magnitude: compare
    // the analysed response with the model averaged over the same bands.
    const MicSettings mic { 3, 0.3f, 4.0f };
    const auto h = synthesizeCabinetImpulse (fs, 2, mic, 0.0);
    const auto r = analyseResponse (h, fs);
    // Cabinet 2 and microphone 3 must match the arguments of the synthesis above, or the two
    // curves describe different models.
    const CabinetResponseModel model (cabinetModel (2), micModel (3), placementFor (mic.position, mic.distance));

    for (int i = 0; i < responsePoints; ++i)
    {
        const double f = responseFrequency (i);
        if (f < 150.0 || f > 10000.0)
            continue;
        double power = 0.0;
        const int steps = 32;
        // Averages 32 frequencies over a twelfth of an octave centred on f: s = 0 gives f *
        // 2^(-1/24) and s = 31 gives f * 2^(1/24).
        for (int s = 0; s < steps; ++s)
            power += std::pow (10.0, model.db (f * std::pow (2.0, (s / (steps - 1.0) - 0.5) / 12.0)) / 10.0);
        EXPECT_NEAR (r[(size_t) i], 10.0 * std::log10 (power / steps), 1.0) << f << " Hz";
    }
}

TEST (CabinetSynthesis, HornKeepsTheTrebleOfTheBassCabinet)
{
    const MicSettings mic { 0, 0.0f, 5.0f };
    // Conditioning first brings the impulses to the same guitar-band average, so the factor of 4,
    // about 6 dB, compares treble relative to that band rather than overall loudness.
    const double horn = bandEnergy (conditionImpulse (synthesizeCabinetImpulse (fs, 6, mic, 0.0), fs), 4000.0, 13000.0);
    for (const int bass : { 4, 5 })
        EXPECT_GT (
            horn,
            4.0 * bandEnergy (conditionImpulse (synthesizeCabinetImpulse (fs, bass, mic, 0.0), fs), 4000.0, 13000.0));
}

TEST (CabinetSynthesis, ArrivalDelaysFollowThePathDifference)
{
    struct Case
    {
        float distA, distB;
        bool micBOn, bothSynthesised;
        double delayA, delayB;
    };
    const double t = 0.06 / 343.0 * fs; // 6 cm of path
    // The farther microphone gets the delay and the nearer one stays at 0. At 48 kHz t is about
    // 8.4 samples; in the last row -5 becomes 0, so the difference is 6 cm, not 11.
    const Case cases[] = {
        { 2.0f, 8.0f, true, true, 0.0, t },    { 8.0f, 2.0f, true, true, t, 0.0 },
        { 2.0f, 8.0f, false, true, 0.0, 0.0 }, // mic B off
        { 2.0f, 8.0f, true, false, 0.0, 0.0 }, // a file in either slot
        { -5.0f, 6.0f, true, true, 0.0, t },   // negative distances count as 0
    };
    for (const auto& c : cases)
    {
        const auto d = computeArrivalDelays (fs, c.distA, c.distB, c.micBOn, c.bothSynthesised);
        EXPECT_NEAR (d.micA, c.delayA, 1e-9);
        EXPECT_NEAR (d.micB, c.delayB, 1e-9);
    }
}
