#include "engine/ToneEngine.h"
#include "neural/CaptureStage.h"
#include "neural/TrainerLayouts.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrig
{
namespace
{
// A one-tap Linear capture: y = gain * x, the easiest network to predict.
std::unique_ptr<CaptureModel> scaling (float gain, double rate = 48000.0, float inputGain = 1.0f,
                                       float outputGain = 1.0f, std::uint64_t loadId = 1)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::linear;
    blueprint.linearReceptiveField = 1;
    blueprint.weights = { gain };
    blueprint.sampleRate = rate;
    auto model = std::make_unique<CaptureModel> (buildNeuralNetwork (blueprint), rate, inputGain, outputGain);
    model->prepare (48000.0, 128);
    model->setLoadId (loadId);
    return model;
}

std::vector<float> sine (int n, double frequency, double rate, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * frequency * i / rate);
    return x;
}

// One pass through a bridge prepared for the pattern's largest block, the
// blocks' sizes taken from the pattern in turn.
std::vector<float> throughBridge (RateBridge& bridge, double host, double model, const std::vector<float>& x,
                                  const std::vector<int>& pattern)
{
    bridge.prepare (host, model, *std::max_element (pattern.begin(), pattern.end()));
    const int n = (int) x.size();
    std::vector<float> y ((size_t) n), modelSide ((size_t) bridge.maxModelBlock());
    for (int start = 0, k = 0; start < n; ++k)
    {
        const int block = std::min (pattern[(size_t) k % pattern.size()], n - start);
        const int count = bridge.convertIn (x.data() + start, block, modelSide.data());
        EXPECT_LE (count, bridge.maxModelBlock());
        bridge.convertOut (modelSide.data(), count, y.data() + start, block);
        start += block;
    }
    return y;
}

TEST (RateBridge, ConvertsThereAndBackWithItsStatedDelay)
{
    // Tones across the band the lower rate carries (fractions of its
    // Nyquist frequency), in blocks of every size up to the prepared one, in
    // patterns that never line up with the rates' ratio: every pattern
    // gives the same samples, the input delayed by the stated latency.
    const std::pair<double, double> rates[] = {
        { 44100, 48000 }, { 96000, 48000 }, { 48000, 44100 }, { 192000, 48000 }, { 22050, 48000 }
    };
    const double tones[] = { 0.005, 0.1, 0.45, 0.8 };
    const std::vector<int> patterns[] = { { 128 }, { 1 }, { 37, 128, 5, 64, 127 }, { 512, 3, 255 } };
    for (const auto& [host, model] : rates)
        for (const double tone : tones)
        {
            const double frequency = tone * 0.5 * std::min (host, model);
            const auto x = sine (8192, frequency, host);
            RateBridge bridge;
            const auto y = throughBridge (bridge, host, model, x, patterns[0]);
            const int latency = bridge.latencySamples();
            EXPECT_EQ (latency, RateBridge::latencyFor (host, model));
            EXPECT_GT (latency, 0);
            double error = 0.0, power = 0.0;
            for (size_t i = 2048; i < x.size(); ++i)
            {
                const double e = y[i] - x[i - (size_t) latency];
                error += e * e;
                power += (double) x[i] * x[i];
            }
            EXPECT_LT (std::sqrt (error / power), 2.0e-3) << host << " -> " << model << ", " << frequency << " Hz";

            for (const auto& pattern : patterns)
                EXPECT_EQ (throughBridge (bridge, host, model, x, pattern), y)
                    << host << " -> " << model << ", blocks of " << pattern[0] << "...";
        }
    EXPECT_EQ (RateBridge::latencyFor (48000, 48000), 0);
}

TEST (CaptureModel, AppliesItsCalibrationAroundTheNetwork)
{
    auto model = scaling (0.5f, 48000.0, 2.0f, 3.0f);
    model->prepare (48000.0, 64);
    EXPECT_EQ (model->latencySamples(), 0);
    std::vector<float> x { 0.1f, -0.2f, 0.3f }, y (3);
    // The gains multiply to 2 * 0.5 * 3 = 3, so 0.1 must come out as 0.3. With a linear network
    // this checks the product, not which gain comes first.
    model->process (x.data(), y.data(), 3);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (y[i], x[i] * 3.0f);

    auto other = scaling (1.0f, 44100.0);
    other->prepare (48000.0, 64);
    EXPECT_EQ (other->latencySamples(), RateBridge::latencyFor (48000.0, 44100.0));
}

struct CaptureStageTest : ::testing::Test
{
    CaptureStage stage;
    EngineSettings settings;

    void SetUp() override
    {
        stage.prepare (48000.0, 128);
        // 0 dB is a gain of 1, so expected samples need no level factor unless a test sets one.
        settings.ampLevel = 0.0f;
    }

    // One sub-block: the model path's output is `model`, the pedals' signal `in`.
    std::vector<float> run (float model, float in, int m = 128)
    {
        // The stage gets the settings, then the block length, and is only then asked whether the
        // capture runs. mono goes in holding the model path's output and comes back as the result,
        // so a skipped process returns the model's value unchanged.
        stage.update (settings);
        stage.beginBlock (m);
        std::vector<float> mono ((size_t) m, model), captureIn ((size_t) m, in);
        if (stage.runsCapture())
            stage.process (captureIn.data(), mono.data(), m);
        return mono;
    }
};

TEST_F (CaptureStageTest, TheModelPlaysUntilCaptureIsChosenAndOneIsLoaded)
{
    stage.installNow (scaling (2.0f));
    stage.reset();
    EXPECT_FLOAT_EQ (run (0.25f, 0.1f).back(), 0.25f);
    EXPECT_FALSE (stage.runsCapture());

    settings.ampSource = 1;
    // 40 ms at 48 kHz is 15 blocks of 128: the capture's share rises block by block.
    float previous = 0.25f;
    for (int block = 0; block < 15; ++block)
    {
        // The capture gives 2 * 0.1 = 0.2 against the model's 0.25, so a rising share can only
        // lower the output. The slack is for float rounding.
        const float last = run (0.25f, 0.1f).back();
        EXPECT_LE (last, previous + 1e-6f);
        previous = last;
    }
    EXPECT_FLOAT_EQ (run (0.25f, 0.1f).back(), 0.2f);
    EXPECT_FALSE (stage.runsModel());
}

TEST_F (CaptureStageTest, CaptureChosenWithNothingLoadedKeepsTheModel)
{
    settings.ampSource = 1;
    stage.reset();
    EXPECT_FLOAT_EQ (run (0.25f, 0.1f).back(), 0.25f);
    EXPECT_FALSE (stage.runsCapture());
}

TEST_F (CaptureStageTest, AmpOutputLevelAppliesToTheCapture)
{
    settings.ampSource = 1;
    settings.ampLevel = -6.0f;
    // With the settings given before the reset, the very first block must already hold the capture
    // alone: 0.5 times about 0.501 is roughly 0.251.
    stage.update (settings);
    stage.installNow (scaling (1.0f));
    stage.reset();
    EXPECT_NEAR (run (0.0f, 0.5f).back(), 0.5f * dbToGain (-6.0f), 1e-6f);
}

TEST_F (CaptureStageTest, ALoadedCaptureCrossFadesFromTheOneBefore)
{
    settings.ampSource = 1;
    stage.update (settings);
    stage.installNow (scaling (1.0f));
    stage.reset();
    EXPECT_FLOAT_EQ (run (0.0f, 0.5f).back(), 0.5f);

    stage.installDeferred (scaling (-1.0f));
    // Both bounds are strict because the block must end part way through the fade: a hard switch
    // would land on -0.5, and a fade that had not begun would stay at 0.5.
    const float first = run (0.0f, 0.5f).back();
    EXPECT_GT (first, -0.5f);
    EXPECT_LT (first, 0.5f);
    for (int block = 0; block < 15; ++block)
        run (0.0f, 0.5f);
    EXPECT_FLOAT_EQ (run (0.0f, 0.5f).back(), -0.5f);
    stage.reclaimRetired();
}

TEST_F (CaptureStageTest, ACaptureThatGoesWildIsDroppedForTheModel)
{
    // Beyond +60 dBFS (1000) or not a number is failure, finite or not.
    struct Case
    {
        float gain, input;
        bool fails;
    };
    const Case cases[] = { { 3.0e38f, 10.0f, true },
                           { 1.0e38f, 0.01f, true },
                           { 2000.0f, 0.6f, true },
                           { std::numeric_limits<float>::quiet_NaN(), 0.1f, true },
                           { 999.0f, 1.0f, false } };
    settings.ampSource = 1;
    for (const auto& c : cases)
    {
        stage.update (settings);
        stage.installNow (scaling (c.gain, 48000.0, 1.0f, 1.0f, 7));
        stage.reset();
        for (float v : run (0.25f, c.input))
            EXPECT_LE (std::fabs (v), 1000.0f) << c.gain;
        EXPECT_EQ (stage.takeFailure(), c.fails ? 7u : 0u) << c.gain;
        EXPECT_EQ (stage.takeFailure(), 0u);
        for (int block = 0; block < 16; ++block)
            run (0.25f, c.input);
        EXPECT_FLOAT_EQ (run (0.25f, c.input).back(), c.fails ? 0.25f : c.gain * c.input) << c.gain;
        EXPECT_EQ (stage.runsCapture(), ! c.fails) << c.gain;
        EXPECT_EQ (stage.takeFailure(), 0u) << "reported once";
    }

    // A new capture plays again.
    stage.installDeferred (scaling (1.0f, 48000.0, 1.0f, 1.0f, 8));
    for (int block = 0; block < 16; ++block)
        run (0.25f, 0.1f);
    EXPECT_FLOAT_EQ (run (0.25f, 0.1f).back(), 0.1f);
    stage.reclaimRetired();
}

TEST_F (CaptureStageTest, AFailureNamesTheCaptureThatGaveIt)
{
    // Out = gain * in: the input's level decides which capture goes wild.
    settings.ampSource = 1;
    stage.update (settings);
    stage.installNow (scaling (3000.0f, 48000.0, 1.0f, 1.0f, 1));
    stage.reset();
    run (0.0f, 0.1f);

    // The first fails, a sound one replaces it before anyone looked: the
    // failure still names the first.
    run (0.0f, 0.5f);
    stage.installDeferred (scaling (1.0f, 48000.0, 1.0f, 1.0f, 2));
    for (int block = 0; block < 20; ++block)
        run (0.0f, 0.5f);
    EXPECT_EQ (stage.takeFailure(), 1u);
    EXPECT_FLOAT_EQ (run (0.0f, 0.5f).back(), 0.5f);

    // One that goes wild while fading out fails nobody: the newcomer fades
    // in from silence and plays.
    stage.installDeferred (scaling (3000.0f, 48000.0, 1.0f, 1.0f, 3));
    for (int block = 0; block < 20; ++block)
        run (0.0f, 0.1f);
    stage.installDeferred (scaling (-1.0f, 48000.0, 1.0f, 1.0f, 4));
    std::vector<float> heard;
    for (int block = 0; block < 20; ++block)
    {
        const auto out = run (0.0f, block < 3 ? 0.1f : 0.5f);
        heard.insert (heard.end(), out.begin(), out.end());
    }
    EXPECT_EQ (stage.takeFailure(), 0u);
    for (float v : heard)
        EXPECT_LE (std::fabs (v), 300.0f);
    EXPECT_FLOAT_EQ (heard.back(), -0.5f);
    stage.reclaimRetired();
}

TEST_F (CaptureStageTest, ACaptureArrivingMidFadeFadesFromWhatSounds)
{
    // Three captures of constant outputs +0.5, -0.5 and +0.25; the second
    // arrives from the first, the third while that fade is half-way. No
    // sample may jump by more than a 40 ms fade's step between two of them.
    settings.ampSource = 1;
    stage.update (settings);
    stage.installNow (scaling (1.0f));
    stage.reset();
    const float largestStep = 1.0f / (0.04f * 48000.0f) * 1.0001f;
    std::vector<float> heard = run (0.0f, 0.5f);
    const auto play = [&] (int blocks) {
        for (int block = 0; block < blocks; ++block)
        {
            const auto out = run (0.0f, 0.5f, 100);
            heard.insert (heard.end(), out.begin(), out.end());
        }
    };
    stage.installDeferred (scaling (-1.0f));
    play (9);
    stage.installDeferred (scaling (0.5f));
    play (60);
    float jump = 0.0f;
    for (size_t i = 1; i < heard.size(); ++i)
        jump = std::max (jump, std::fabs (heard[i] - heard[i - 1]));
    EXPECT_LE (jump, largestStep);
    EXPECT_FLOAT_EQ (heard.back(), 0.25f);
    stage.reclaimRetired();
}

TEST_F (CaptureStageTest, PlayingAndSwappingAllocateNothing)
{
    // A 44.1 kHz WaveNet plays through the rate bridge, then fades into a
    // 48 kHz capture: every path of the stage runs under the guard.
    settings.ampSource = 1;
    stage.update (settings);
    auto nano = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (nano, 4);
    stage.installNow (std::make_unique<CaptureModel> (buildNeuralNetwork (nano), 44100.0, 1.0f, 1.0f));
    stage.prepare (48000.0, 128);
    auto next = scaling (1.0f);
    next->prepare (48000.0, 128);

    std::vector<float> mono (128, 0.0f), in = sine (128, 1000.0, 48000.0, 0.3f);
    int waveNetBlocks = 0, fadeBlocks = 0;
    float waveNetPeak = 0.0f;
    const test::AllocationGuard guard;
    for (int block = 0; block < 40; ++block)
    {
        if (block == 10)
            stage.installDeferred (std::move (next));
        stage.beginBlock (128);
        ASSERT_TRUE (stage.runsCapture());
        stage.process (in.data(), mono.data(), 128);
        if (block < 10)
        {
            ++waveNetBlocks;
            for (float v : mono)
                waveNetPeak = std::max (waveNetPeak, std::fabs (v));
        }
        else if (mono.back() != in.back())
        {
            ++fadeBlocks;
        }
    }
    EXPECT_EQ (guard.heapCalls(), 0);
    EXPECT_EQ (waveNetBlocks, 10);
    EXPECT_GT (waveNetPeak, 1e-3f) << "the WaveNet is heard";
    EXPECT_GE (fadeBlocks, 14) << "the 40 ms fade runs both captures";
    EXPECT_FLOAT_EQ (mono.back(), in.back());
    stage.reclaimRetired();
}

TEST (EngineCapture, AnIdentityCaptureSoundsLikeTheAmpSwitchedOff)
{
    // Both paths use the same down-sampler design from a reset, so a capture
    // that passes its input through gives exactly the amp-off signal.
    EngineSettings s;
    s.ampSource = 1;
    ToneEngine withCapture (48000.0, 256), ampOff (48000.0, 256);
    withCapture.update (s);
    withCapture.prepare (48000.0, 256);
    auto identity = scaling (1.0f);
    identity->prepare (48000.0, 256);
    withCapture.getCapture().installNow (std::move (identity));
    withCapture.reset();
    auto off = s;
    off.ampOn = false;
    ampOff.update (off);
    ampOff.prepare (48000.0, 256);

    auto l1 = sine (4096, 220.0, 48000.0, 0.3f), r1 = l1, l2 = l1, r2 = l1;
    for (int start = 0; start < 4096; start += 256)
    {
        float* a[2] = { l1.data() + start, r1.data() + start };
        float* b[2] = { l2.data() + start, r2.data() + start };
        withCapture.process (a, 2, 256);
        ampOff.process (b, 2, 256);
    }
    // The comparison has no tolerance, so even a rounding difference between the two paths fails.
    EXPECT_EQ (l1, l2);
    EXPECT_EQ (r1, r2);
}

} // namespace
} // namespace vrig
