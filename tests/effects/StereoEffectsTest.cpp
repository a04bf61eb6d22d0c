// Behaviour every stereo effect shares: mix at zero, width at zero, bounded
// feedback and tails that die out cleanly.
#include "support/StereoBuffers.h"
#include "effects/DelayStage.h"
#include "effects/DoublerStage.h"
#include "effects/ModulationStage.h"
#include "effects/ReverbStage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Type-erased stage so one table can drive all four.
struct AnyStage
{
    // Both closures hold the same stage, so settings given to update reach the lines and filters
    // that run has already filled.
    std::function<void (const EngineSettings&)> update;
    std::function<void (Stereo&)> run;
};

// Builds and prepares a stage, then hides its type behind two closures. std::function needs
// copyable targets and both must reach one object, hence the shared pointer: the stage lives as
// long as a copy of either closure. The block length is fixed here, so a later run cannot change
// it.
template <typename Stage>
AnyStage makeStage (const EngineSettings& s, int block)
{
    auto stage = std::make_shared<Stage>();
    prepareStage (*stage, s);
    return { [stage] (const EngineSettings& next) { stage->update (next); },
             [stage, block] (Stereo& x) { runBlocks (*stage, x, block); } };
}

// One table row. configure edits a set of default settings in place, and make is an instance of
// makeStage, which needs the finished settings and a block length.
struct StageCase
{
    const char* name;
    std::function<void (EngineSettings&)> configure;
    std::function<AnyStage (const EngineSettings&, int block)> make;
};

// Fields the row leaves alone keep their EngineSettings defaults, so a setup depends on those
// defaults too.
EngineSettings configured (const StageCase& setup)
{
    EngineSettings s;
    setup.configure (s);
    return s;
}
} // namespace

TEST (StereoEffects, BlockSizeDoesNotChangeTheResult)
{
    // The stages work through their lines a chunk at a time; one sample per
    // call takes every chunk down to a single sample.
    const StageCase cases[] = {
        { "chorus",
          [] (EngineSettings& s) {
              s.modMode = 0;
              // High feedback sends a difference round the loop again and again, so a small error
              // at a chunk edge has time to show.
              s.modFeedback = 0.9f;
              s.modMix = 1.0f;
          },
          makeStage<ModulationStage> },
        { "deep flanger",
          [] (EngineSettings& s) {
              s.modMode = 1;
              s.modDepth = 1.0f;
              s.modRate = 8.0f;
              s.modFeedback = 0.9f;
          },
          makeStage<ModulationStage> },
        { "short tape",
          [] (EngineSettings& s) {
              s.dlyMode = 1;
              // At 48 kHz a 1 ms echo is 48 samples, shorter than the 128-sample block, so the
              // line has to read back what the same block has written.
              s.dlyTime = 1.0f;
              s.dlyFeedback = 0.9f;
          },
          makeStage<DelayStage> },
        { "ping-pong",
          [] (EngineSettings& s) {
              s.dlyMode = 2;
              s.dlyTime = 2.0f;
              s.dlyFeedback = 0.9f;
          },
          makeStage<DelayStage> },
        { "doubler",
          [] (EngineSettings& s) {
              s.dblDelay = 0.0f;
              s.dblDetune = 40.0f;
              s.dblDrift = 1.0f;
          },
          makeStage<DoublerStage> },
        { "small room",
          [] (EngineSettings& s) {
              s.revSize = 0.0f;
              s.revPredelay = 0.0f;
          },
          makeStage<ReverbStage> },
    };
    for (const auto& c : cases)
    {
        EngineSettings s;
        c.configure (s);
        // Same settings and input for both; the block length is the sole difference between them.
        AnyStage whole = c.make (s, 128), single = c.make (s, 1);
        Stereo a = stereoNoise (9000, 0.5f), b = a;
        whole.run (a);
        single.run (b);

        // A time change mid-stream glides inside the chunks too.
        s.dlyTime *= 30.0f;
        // The tape row moves from 1 ms to 30 ms and ping-pong from 2 ms to 60 ms. The stages are
        // not prepared again, so the second pass starts with the lines and filters the first one
        // left.
        whole.update (s);
        single.update (s);
        Stereo c2 = stereoNoise (9000, 0.5f, 99), d2 = c2;
        whole.run (c2);
        single.run (d2);
        // Vectors compare sample by sample with no tolerance, so a change of rounding between
        // block lengths fails too.
        EXPECT_EQ (a.left, b.left) << c.name;
        EXPECT_EQ (a.right, b.right) << c.name;
        EXPECT_EQ (c2.left, d2.left) << c.name;
    }
}

TEST (StereoEffects, MixAtZeroPassesTheDryWhileTheLinesRun)
{
    const StageCase setups[] = {
        { "chorus",
          [] (EngineSettings& s) {
              s.modMode = 0;
              s.modMix = 0.0f;
          },
          makeStage<ModulationStage> },
        { "flanger",
          [] (EngineSettings& s) {
              s.modMode = 1;
              s.modMix = 0.0f;
          },
          makeStage<ModulationStage> },
        { "phaser",
          [] (EngineSettings& s) {
              s.modMode = 2;
              s.modMix = 0.0f;
          },
          makeStage<ModulationStage> },
        { "delay",
          [] (EngineSettings& s) {
              s.dlyTime = 20.0f;
              s.dlyMix = 0.0f;
          },
          makeStage<DelayStage> },
        { "doubler", [] (EngineSettings& s) { s.dblAmount = 0.0f; }, makeStage<DoublerStage> },
        { "reverb", [] (EngineSettings& s) { s.revMix = 0.0f; }, makeStage<ReverbStage> },
    };
    for (const auto& setup : setups)
    {
        EngineSettings s = configured (setup);
        AnyStage stage = setup.make (s, 128);
        const Stereo in = stereoNoise (9600, 0.5f);
        Stereo x = in;
        stage.run (x);
        // No tolerance here either: at zero mix the output has to hold the same values as the
        // input, not merely close ones.
        EXPECT_EQ (x.left, in.left) << setup.name;
        EXPECT_EQ (x.right, in.right) << setup.name;

        // Raised again, the wet signal is there at once: the lines kept
        // filling while it was silent. Silence in, so only the wet shows.
        s.modMix = s.dlyMix = s.dblAmount = s.revMix = 1.0f;
        stage.update (s);
        // One block of silence. At 48 kHz the delay row's 20 ms is 960 samples, so an echo heard
        // within these 128 was stored before the mix went up.
        Stereo after (128);
        stage.run (after);
        EXPECT_GT (energy (after.left, 0, 128), 0.0) << setup.name;
    }
}

TEST (StereoEffects, WidthAtZeroGivesTheSameWetSignalOnBothSides)
{
    const StageCase setups[] = {
        { "delay",
          [] (EngineSettings& s) {
              s.dlyTime = 20.0f;
              s.dlyWidth = 0.0f;
              s.dlyMix = 1.0f;
          },
          makeStage<DelayStage> },
        { "tape delay",
          [] (EngineSettings& s) {
              s.dlyMode = 1;
              s.dlyTime = 20.0f;
              s.dlyWidth = 0.0f;
          },
          makeStage<DelayStage> },
        { "doubler",
          [] (EngineSettings& s) {
              s.dblWidth = 0.0f;
              s.dblAmount = 1.0f;
          },
          makeStage<DoublerStage> },
        { "reverb",
          [] (EngineSettings& s) {
              s.revWidth = 0.0f;
              s.revMix = 1.0f;
          },
          makeStage<ReverbStage> },
    };
    for (const auto& setup : setups)
    {
        AnyStage stage = setup.make (configured (setup), 128);
        const Stereo in = stereoNoise (9600, 0.5f); // different on each side
        Stereo x = in;
        stage.run (x);
        double wetEnergy = 0.0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Taking the input away leaves the wet signal, because the dry passes at unity gain. A
            // float sum between 1 and 2 rounds by at most 6e-8, so the two additions alone can
            // part the sides by 1.2e-7, inside the 3e-7 allowed below.
            const float wetLeft = x.left[i] - in.left[i], wetRight = x.right[i] - in.right[i];
            // Equal up to the rounding of adding each wet sample to its dry one.
            ASSERT_NEAR (wetLeft, wetRight, 3e-7f) << setup.name << " at " << i;
            // The left side is enough, since the check above has just tied the right to it.
            wetEnergy += (double) wetLeft * wetLeft;
        }
        EXPECT_GT (wetEnergy, 0.1) << setup.name; // the wet signal is really there
    }
}

TEST (StereoEffects, FullFeedbackWithLoudInputStaysBounded)
{
    const StageCase setups[] = {
        { "chorus",
          [] (EngineSettings& s) {
              s.modMode = 0;
              s.modFeedback = 1.0f;
              s.modDepth = 1.0f;
              s.modRate = 8.0f;
              s.modMix = 1.0f;
          },
          makeStage<ModulationStage> },
        { "flanger",
          [] (EngineSettings& s) {
              s.modMode = 1;
              s.modFeedback = 1.0f;
              s.modDepth = 1.0f;
              s.modRate = 8.0f;
              s.modMix = 1.0f;
          },
          makeStage<ModulationStage> },
        { "phaser",
          [] (EngineSettings& s) {
              s.modMode = 2;
              s.modFeedback = 1.0f;
              s.modDepth = 1.0f;
              s.modRate = 8.0f;
              s.modMix = 1.0f;
          },
          makeStage<ModulationStage> },
        { "digital",
          [] (EngineSettings& s) {
              s.dlyMode = 0;
              s.dlyFeedback = 1.0f;
              s.dlyTime = 10.0f;
              // Filters this wide take little out of the loop, so they do little to hold the level
              // down.
              s.dlyHp = 20.0f;
              s.dlyLp = 20000.0f;
              s.dlyMix = 1.0f;
          },
          makeStage<DelayStage> },
        { "tape",
          [] (EngineSettings& s) {
              s.dlyMode = 1;
              s.dlyFeedback = 1.0f;
              s.dlyTime = 10.0f;
              s.dlyHp = 20.0f;
              s.dlyMix = 1.0f;
          },
          makeStage<DelayStage> },
        { "ping-pong",
          [] (EngineSettings& s) {
              s.dlyMode = 2;
              s.dlyFeedback = 1.0f;
              s.dlyTime = 10.0f;
              s.dlyHp = 20.0f;
              s.dlyLp = 20000.0f;
              s.dlyMix = 1.0f;
          },
          makeStage<DelayStage> },
        { "reverb",
          [] (EngineSettings& s) {
              s.revType = 2;
              // A long decay with no damping and a low cut at 20 Hz lets energy pile up in the
              // network; ducking is off so that it is heard in full.
              s.revDecay = 10.0f;
              s.revSize = 1.0f;
              s.revDamp = 0.0f;
              s.revLowCut = 20.0f;
              s.revMix = 1.0f;
              s.revDuck = 0.0f;
          },
          makeStage<ReverbStage> },
    };
    for (const auto& setup : setups)
    {
        AnyStage stage = setup.make (configured (setup), 128);
        float peak = 0.0f;
        // Two minutes in one-second buffers. The stage is not prepared again between them, so a
        // slow build-up carries on from second to second.
        for (int second = 0; second < 120; ++second)
        {
            // The last argument changes with the second, so the noise is not one repeated stretch.
            Stereo x = stereoNoise ((size_t) testRate, 1.0f, 77u + (uint32_t) second);
            stage.run (x);
            for (size_t i = 0; i < x.size(); ++i)
            {
                // Checked apart from the peak because std::max would drop a NaN: max (peak, NaN)
                // compares false and gives back peak. A failed assertion also leaves the test at
                // once, so later rows do not run.
                ASSERT_TRUE (std::isfinite (x.left[i]) && std::isfinite (x.right[i]))
                    << setup.name << " second " << second;
                peak = std::max (peak, std::max (std::fabs (x.left[i]), std::fabs (x.right[i])));
            }
        }
        // The bound is five times the gain of such a comb: 1 / (1 - 0.95) = 20.
        EXPECT_LT (peak, 100.0f) << setup.name; // a comb at 95 % peaks at 20 times its input
    }
}

TEST (StereoEffects, TailsFallToTrueZeroWithoutDenormals)
{
    const StageCase setups[] = {
        { "flanger",
          [] (EngineSettings& s) {
              s.modMode = 1;
              s.modFeedback = 0.9f;
              s.modMix = 1.0f;
          },
          makeStage<ModulationStage> },
        { "phaser",
          [] (EngineSettings& s) {
              s.modMode = 2;
              s.modFeedback = 0.9f;
              s.modMix = 1.0f;
          },
          makeStage<ModulationStage> },
        { "tape",
          [] (EngineSettings& s) {
              s.dlyMode = 1;
              s.dlyFeedback = 0.9f;
              s.dlyTime = 100.0f;
              s.dlyMix = 1.0f;
          },
          makeStage<DelayStage> },
        { "ping-pong",
          [] (EngineSettings& s) {
              s.dlyMode = 2;
              s.dlyFeedback = 0.9f;
              s.dlyTime = 100.0f;
              s.dlyMix = 1.0f;
          },
          makeStage<DelayStage> },
        { "doubler", [] (EngineSettings& s) { s.dblAmount = 1.0f; }, makeStage<DoublerStage> },
        { "reverb",
          [] (EngineSettings& s) {
              s.revDecay = 1.0f;
              s.revMix = 1.0f;
          },
          makeStage<ReverbStage> },
    };
    for (const auto& setup : setups)
    {
        AnyStage stage = setup.make (configured (setup), 128);
        Stereo x = stereoNoise (4800, 1.0f);
        stage.run (x);
        bool reachedZero = false;
        // Runs silence until a whole second comes out as zero, for at most 40 seconds.
        for (int second = 0; second < 40 && ! reachedZero; ++second)
        {
            Stereo silence ((size_t) testRate);
            stage.run (silence);
            // A value below FLT_MIN but not zero is a denormal, which many processors handle far
            // more slowly. Exact zero passes, so a tail may stop dead but may not fade through
            // that range.
            for (size_t i = 0; i < silence.size(); ++i)
                for (float v : { silence.left[i], silence.right[i] })
                    ASSERT_TRUE (v == 0.0f || std::fabs (v) >= FLT_MIN) << setup.name << " second " << second;
            // Both sides of a full second have to be zero. With echoes 100 ms apart, the gap
            // between two of them is too short to pass for the end.
            reachedZero = energy (silence.left, 0, silence.size()) + energy (silence.right, 0, silence.size()) == 0.0;
        }
        EXPECT_TRUE (reachedZero) << setup.name;
    }
}
