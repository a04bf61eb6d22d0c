/*
 * Measures the boost's tone and low-cut responses with steady tones, then compares its output
 * exactly with a plain per-sample model. The response tests wrap process in a callback for the
 * gain measurement. The model builds its filters and gain smoother from the same settings, and
 * both forms run in place over copies of one input, block by block, keeping their state between
 * blocks.
 */
#include "app/DemoPhrase.h"
#include "engine/BoostPedal.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vrig;

namespace
{
constexpr double fs4x = 192000.0;
}

double boostGainDb (float tone, double frequency)
{
    // Gain at 0 dB and the low cut at its minimum leave the tone shelf as the main thing that
    // shapes the reading.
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
    // Later readings are taken relative to tone 5 at the same frequency, which cancels what the
    // low cut and the measurement add to both.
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
    // A second-order high-pass has a gain equal to its Q at the corner, and 20 log10 (0.7) is -3.1
    // dB.
    EXPECT_NEAR (test::steadyGainDb (run, 20.0, fs4x), -3.1, 0.3);
}

namespace
{
// The boost written sample by sample on its members, as the stage once was.
struct PlainBoost
{
    Biquad tightHighPass;
    OnePole toneShelf;
    ParamSmoother smoother;
    float target = 0.0f;

    explicit PlainBoost (const EngineSettings& s)
    {
        designHighPass (tightHighPass, fs4x, std::max (s.bstTight, 10.0f), 0.7);
        // Tone 0 gives (0 - 0.5) * 16 = -8 dB, tone 5 gives 0 dB and tone 10 gives +8 dB; values
        // outside the travel are clamped first.
        const float shelfDb = (clamp01 (s.bstTone * 0.1f) - 0.5f) * 16.0f;
        designFirstOrderHighShelf (toneShelf, fs4x, 1500.0, shelfDb);
        smoother.c = (float) smoothingCoefficient (0.03, fs4x);
        target = dbToGain (s.bstGain);
    }

    void process (float* x, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = smoother.step (target);
            // Exact equality depends on this order and on the casts: the high-pass takes a double,
            // the shelf gets its result rounded to float, and the gain comes last.
            x[i] = toneShelf.process ((float) tightHighPass.process ((double) x[i])) * g;
        }
    }
};
} // namespace

TEST (BoostPedal, MatchesThePlainVersionExactly)
{
    const auto phrase = makeDemoPhrase (fs4x, 0.5);
    const auto noise = test::noise ((int) phrase.size(), 0.8f, 21);
    for (const float gain : { 0.0f, 24.0f })
        for (const float tight : { 20.0f, 120.0f, 800.0f })
            for (const float tone : { 0.0f, 10.0f })
                for (const auto* input : { &phrase, &noise })
                {
                    EngineSettings s;
                    s.bstOn = true;
                    s.bstGain = gain;
                    s.bstTight = tight;
                    s.bstTone = tone;
                    BoostPedal boost;
                    boost.prepare (fs4x);
                    boost.update (s);
                    PlainBoost plain (s);

                    auto y = *input, reference = *input;
                    for (size_t start = 0; start < y.size(); start += 512)
                    {
                        // The final block may be shorter than 512, so the stage has to accept odd
                        // lengths too.
                        const int n = (int) std::min<size_t> (512, y.size() - start);
                        boost.process (y.data() + start, n);
                        plain.process (reference.data() + start, n);
                    }
                    ASSERT_EQ (y, reference) << "gain " << gain << ", tight " << tight << ", tone " << tone;
                }
}
