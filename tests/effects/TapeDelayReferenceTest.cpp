// The tape echo against a plain version of itself: sample by sample, with
// the library's tanh in the feedback loop.
#include "app/DemoPhrase.h"
#include "effects/DelayStage.h"
#include "effects/SineTurns.h"
#include "support/StereoBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Runs one echo path per side: read the line, high-pass, low-pass, saturate, then push the input
// plus feedback. The delay with its glide, wow and wander is shared; the right side only stretches
// it.
struct PlainTapeDelay
{
    EngineSettings s;
    double fs;
    DelayRing lines[2];
    Biquad highPass[2], lowPass[2];
    DuckedWetMix output;
    // Fixes the wander sequence. It enters the delay time, so a sequence other than the stage's
    // would move the echoes and break the comparison.
    DriftGenerator drift { 77 };
    float smoothedDelay = 0.0f, glideCoef = 0.0f;
    double wowPhase = 0.0;

    PlainTapeDelay (const EngineSettings& settings, double sampleRate) : s (settings), fs (sampleRate)
    {
        for (int c = 0; c < 2; ++c)
        {
            lines[c].allocate (20 + (int) (2.6 * fs));
            designHighPass (highPass[c], fs, s.dlyHp, butterworthQ);
            // The tape's low-pass stops at 7 kHz, so a setting of 20000 runs as 7000 here.
            designLowPass (lowPass[c], fs, std::min (s.dlyLp, 7000.0f), butterworthQ);
        }
        glideCoef = (float) smoothingCoefficient (0.06, fs);
        output.prepare (fs, 0.005, 0.3);
        drift.rate = (float) (6.0 / fs);
        // Starts at the target, so the first block does not glide up from a delay of zero. target
        // reads s and fs, which the initialiser list has already set.
        smoothedDelay = target();
    }

    float target() const
    {
        const float ms = std::clamp (s.dlyTime, 1.0f, DelayStage::longestMs);
        return (float) ((double) ms * 0.001 * fs);
    }

    void process (float* left, float* right, int count)
    {
        const float feedback = std::clamp (s.dlyFeedback, 0.0f, 0.95f);
        // Full width makes the right echo 2 % longer: 60 ms at 48 kHz is 2880 samples on the left
        // and 2937.6 on the right.
        const float rightStretch = 1.0f + 0.02f * clamp01 (s.dlyWidth);
        const float rate = (float) fs;
        const float goal = target();
        output.setAmounts (s.dlyWidth, s.dlyMix, s.dlyDuck);
        for (int i = 0; i < count; ++i)
        {
            float wander;
            drift.fill (&wander, 1);
            const float phase = (float) wowPhase;
            wowPhase += 0.55 / fs;
            if (wowPhase >= 1.0)
                wowPhase -= 1.0;
            smoothedDelay = (smoothedDelay - goal) * glideCoef + goal;
            // At 48 kHz the sine swings the delay by 57.6 samples either way and one unit of
            // wander adds 7.2. The shortest echo in the table, 3 ms or 144 samples, thus comes
            // down to 86.4 before the wander.
            const float d = smoothedDelay + (0.0012f * rate * sinTurns (phase) + 0.00015f * rate * wander);
            const float delays[2] = { d, d * rightStretch };
            const float inputs[2] = { left[i], right[i] };
            float echoes[2];
            for (int c = 0; c < 2; ++c)
            {
                // Read before the push below, so an echo comes from earlier samples and not from
                // the one being made.
                const float heard = lines[c].read (delays[c]);
                const auto filtered =
                    (float) lowPass[c].process ((double) (float) highPass[c].process ((double) heard));
                // Slope 1 for quiet echoes and a ceiling of 1 / 1.3, about 0.77, for loud ones. At
                // the feedback limit of 0.95 the loop adds at most 0.73 to the input.
                echoes[c] = std::tanh (1.3f * flushTiny (filtered)) / 1.3f;
                lines[c].push (flushTiny (inputs[c] + feedback * echoes[c]));
            }
            output.add (left[i], right[i], echoes[0], echoes[1]);
        }
        // Tiny filter states are flushed once per call, so the call length decides when it
        // happens; the test below uses 128 samples.
        for (auto* filter : { &highPass[0], &highPass[1], &lowPass[0], &lowPass[1] })
            flushTiny (*filter);
        output.flushEnvelope();
    }
};
} // namespace

// Feedback and input level at their ends, short and long echoes, filters at
// the tape's defaults and wide open, on noise and on the demo phrase.
TEST (TapeDelay, StaysWithinThePlainVersionAtEveryExtreme)
{
    struct Case
    {
        float feedback, level, timeMs, lowPass, highPass;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, 60.0f, 5000.0f, 200.0f },   { 0.95f, 1.0f, 60.0f, 5000.0f, 200.0f },
        { 0.95f, 0.02f, 60.0f, 5000.0f, 200.0f }, { 0.95f, 4.0f, 60.0f, 20000.0f, 20.0f },
        { 0.95f, 1.0f, 3.0f, 20000.0f, 20.0f },   { 0.5f, 2.0f, 380.0f, 5000.0f, 200.0f },
    };
    constexpr double fs = testRate;
    const auto phrase = makeDemoPhrase (fs, 1.5);
    for (const auto& c : cases)
        for (const bool onPhrase : { false, true })
        {
            EngineSettings s;
            s.dlyOn = true;
            s.dlyMode = DelayStage::tape;
            s.dlyFeedback = c.feedback;
            s.dlyTime = c.timeMs;
            s.dlyLp = c.lowPass;
            s.dlyHp = c.highPass;
            s.dlyMix = 1.0f;

            // Noise is made for the phrase runs too, which gives the buffer its size before both
            // sides are overwritten with the same mono phrase.
            Stereo input = stereoNoise (phrase.size(), c.level, 9);
            if (onPhrase)
                for (size_t i = 0; i < phrase.size(); ++i)
                    input.left[i] = input.right[i] = c.level * phrase[i];

            DelayStage stage;
            prepareStage (stage, s, fs);
            Stereo out = input;
            runBlocks (stage, out);

            PlainTapeDelay plain (s, fs);
            Stereo reference = input;
            for (size_t start = 0; start < reference.size(); start += 128)
            {
                const int n = (int) std::min<size_t> (128, reference.size() - start);
                plain.process (reference.left.data() + start, reference.right.data() + start, n);
            }

            // A relative error of 1e-5 is -100 dB. The sides are checked apart, as the stretched
            // right echo has its own delay.
            for (const auto side : { &Stereo::left, &Stereo::right })
                EXPECT_LT (relativeRms (out.*side, reference.*side), 1e-5)
                    << "feedback " << c.feedback << ", level " << c.level << ", " << c.timeMs << " ms, "
                    << (onPhrase ? "phrase" : "noise");
        }
}
