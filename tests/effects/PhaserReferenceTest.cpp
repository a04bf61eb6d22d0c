// The phaser against a plain version of itself that takes its all-pass
// coefficient from the exact formula with the library's pow and tan.
#include "app/DemoPhrase.h"
#include "effects/ModulationStage.h"
#include "effects/PhaserCoefficient.h"
#include "effects/SineTurns.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;

namespace
{
// Coefficient of a first-order all-pass tuned to 200 * 10^e Hz. For e = 1 at 48 kHz that is 2000
// Hz, so k is about 0.1317 and the result about -0.767. The cap at highest keeps the tangent's
// argument below pi / 2, where it would blow up.
double exactCoefficient (double e, double fs, double highest)
{
    const double k = std::tan (3.14159265 * std::min (200.0 * std::pow (10.0, e), highest) / fs);
    return (k - 1.0) / (k + 1.0);
}

// Same LFO, chain and mix as the stage; only the coefficient differs.
void referencePhaser (std::vector<float>& left, std::vector<float>& right, const EngineSettings& s, double fs)
{
    const float depth = std::clamp (s.modDepth, 0.0f, 1.0f), mix = std::clamp (s.modMix, 0.0f, 1.0f);
    const float feedback = std::clamp (s.modFeedback, 0.0f, 0.95f);
    const double increment = std::max (s.modRate, 0.01f) / fs;
    float z[2][6] {}, previous[2] {};
    double phase = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const float p = (float) phase;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        float* x[2] = { &left[i], &right[i] };
        for (int c = 0; c < 2; ++c)
        {
            // The right channel runs a quarter turn ahead of the left. u spans 0 to 1, so at full
            // depth the exponent reaches 1.3 and the sweep runs from 200 Hz to about 3990 Hz; at
            // zero depth it still reaches about 399 Hz.
            const float u = 0.5f * sinTurns (p + 0.25f * (float) c) + 0.5f;
            const float a = (float) exactCoefficient ((double) (u * (depth + 0.3f)), fs, 0.45 * fs);
            // The feedback is the chain's output from the sample before. All-passes have unit
            // gain, so the limit of 0.95 keeps the loop decaying.
            float e = *x[c] + feedback * previous[c];
            for (auto& state : z[c])
            {
                // One memory value per all-pass is enough in this form. The state must be updated
                // from the section's input before e is replaced by its output.
                const float y = a * e + state;
                state = e - a * y;
                e = y;
            }
            // Stored before the dry signal is mixed in, so only the chain's output feeds back. At
            // full mix, dry and wet each count one half, which gives the deepest notches.
            previous[c] = e;
            *x[c] = *x[c] * (1.0f - 0.5f * mix) + 0.5f * mix * e;
        }
    }
}
} // namespace

TEST (PhaserCoefficient, MatchesTheExactFormulaOverTheWholeSweep)
{
    // Runs a little past both ends of the 0 to 1.3 that the sweep can produce.
    for (const double fs : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        for (double e = -0.2; e <= 1.4; e += 0.0005)
            ASSERT_NEAR (phaserCoefficient ((float) e, (float) fs, (float) (0.45 * fs)),
                         exactCoefficient ((double) (float) e, fs, 0.45 * fs), 2e-7)
                << fs << " Hz, e " << e;
}

TEST (PhaserCoefficient, StageStaysWithinTheExactVersionOnNoiseAndThePhrase)
{
    struct Case
    {
        float rate, depth, feedback, mix;
        double fs;
    };
    // High feedback matters most here, since a small coefficient error goes round the loop many
    // times. The third row has neither depth nor feedback and a very slow sweep.
    const Case cases[] = {
        { 0.6f, 0.5f, 0.2f, 0.35f, 48000.0 }, { 8.0f, 1.0f, 0.9f, 1.0f, 48000.0 }, { 0.02f, 0.0f, 0.0f, 1.0f, 44100.0 },
        { 8.0f, 1.0f, 0.95f, 1.0f, 96000.0 }, { 3.0f, 0.7f, 0.5f, 0.5f, 22050.0 },
    };
    for (const auto& c : cases)
        for (const bool phrase : { false, true })
        {
            EngineSettings s;
            s.modMode = ModulationStage::phaser;
            s.modRate = c.rate;
            s.modDepth = c.depth;
            s.modFeedback = c.feedback;
            s.modMix = c.mix;
            const auto input = phrase ? makeDemoPhrase (c.fs, 1.5) : test::noise ((int) c.fs, 0.5f, 61);

            auto left = input, right = input;
            ModulationStage stage;
            stage.prepare (c.fs);
            stage.update (s);
            // Blocks of 128 make the stage carry its phase and filter states across calls, while
            // the reference runs in one pass.
            for (size_t i = 0; i < left.size(); i += 128)
            {
                const int n = (int) std::min ((size_t) 128, left.size() - i);
                stage.process (left.data() + i, right.data() + i, n);
            }

            auto refLeft = input, refRight = input;
            referencePhaser (refLeft, refRight, s, c.fs);
            EXPECT_LT (test::relativeRms (left, refLeft), 1e-5) << c.rate << " Hz, feedback " << c.feedback;
            EXPECT_LT (test::relativeRms (right, refRight), 1e-5) << c.rate << " Hz, feedback " << c.feedback;
        }
}
