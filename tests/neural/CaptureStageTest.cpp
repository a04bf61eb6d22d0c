/*
 * Checks the stage that lets a loaded capture stand in for the amp model, from its parts up to the
 * whole engine. The rate conversion and the gains around one network come first, then CaptureStage
 * is driven block by block through a fixture, and last two complete engines are compared. Where a
 * known output is needed the network is a single weight, so the expected sample is a plain
 * product. In the stage tests a reset takes up the current state at once, while changes made after
 * it fade in over several blocks.
 */
#include "engine/ToneEngine.h"
#include "neural/CaptureStage.h"
#include "neural/TrainerLayouts.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vrig
{
namespace
{
// A one-tap Linear capture: y = gain * x, the easiest network to predict.
std::unique_ptr<CaptureModel> scaling (float gain, double rate = 48000.0, float inputGain = 1.0f,
                                       float outputGain = 1.0f)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::linear;
    blueprint.linearReceptiveField = 1;
    blueprint.weights = { gain };
    blueprint.sampleRate = rate;
    auto model = std::make_unique<CaptureModel> (buildNeuralNetwork (blueprint), rate, inputGain, outputGain);
    model->prepare (48000.0, 128);
    return model;
}

std::vector<float> sine (int n, double frequency, double rate, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * 3.14159265358979323846 * frequency * i / rate);
    return x;
}

TEST (RateBridge, ConvertsThereAndBackWithItsStatedDelay)
{
    const std::pair<double, double> rates[] = {
        { 44100, 48000 }, { 96000, 48000 }, { 48000, 44100 }, { 192000, 48000 }, { 22050, 48000 }
    };
    for (const auto& [host, model] : rates)
    {
        RateBridge bridge;
        const int block = 128;
        bridge.prepare (host, model, block);
        const int latency = bridge.latencySamples();
        EXPECT_EQ (latency, RateBridge::latencyFor (host, model));
        EXPECT_GT (latency, 0);

        const int n = 8192;
        const auto x = sine (n, 1000.0, host);
        // A block of 128 does not give a fixed number of model-rate samples: from 44.1 to 48 kHz
        // it lasts as long as about 139.3 of them, so the count has to vary. convertIn returns the
        // count, and maxModelBlock sizes the buffer.
        std::vector<float> y ((size_t) n), modelSide ((size_t) bridge.maxModelBlock());
        for (int start = 0; start < n; start += block)
        {
            const int count = bridge.convertIn (x.data() + start, block, modelSide.data());
            bridge.convertOut (modelSide.data(), count, y.data() + start, block);
        }
        double error = 0.0, power = 0.0;
        // The output is compared with the input shifted by the stated delay, so a wrong latency
        // shows as a large error. Starting at 2048 leaves out the start-up and keeps i - latency
        // from going below zero for delays up to that length.
        for (int i = 2048; i < n; ++i)
        {
            const double e = y[(size_t) i] - x[(size_t) (i - latency)];
            error += e * e;
            power += (double) x[(size_t) i] * x[(size_t) i];
        }
        EXPECT_LT (std::sqrt (error / power), 2.0e-3) << host << " -> " << model;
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

TEST_F (CaptureStageTest, ANonFiniteCaptureIsDroppedForTheModel)
{
    settings.ampSource = 1;
    stage.update (settings);
    // The weight itself fits in a float, but times the input of 10 it gives 3e39, above the float
    // limit of about 3.4e38, so the product is infinite.
    stage.installNow (scaling (3.0e38f));
    stage.reset();
    const auto out = run (0.25f, 10.0f);
    for (float v : out)
        EXPECT_TRUE (std::isfinite (v));
    // Taking the failure also clears it, so one fault is reported once.
    EXPECT_TRUE (stage.takeFailure());
    EXPECT_FALSE (stage.takeFailure());
    for (int block = 0; block < 16; ++block)
        run (0.25f, 10.0f);
    EXPECT_FLOAT_EQ (run (0.25f, 10.0f).back(), 0.25f);
    EXPECT_FALSE (stage.runsCapture());

    // A new capture plays again.
    stage.installDeferred (scaling (1.0f));
    for (int block = 0; block < 16; ++block)
        run (0.25f, 0.1f);
    EXPECT_FLOAT_EQ (run (0.25f, 0.1f).back(), 0.1f);
}

TEST_F (CaptureStageTest, PlayingAndSwappingAllocateNothing)
{
    settings.ampSource = 1;
    auto standard = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (standard, 4);
    stage.installNow (std::make_unique<CaptureModel> (buildNeuralNetwork (standard), 44100.0, 1.0f, 1.0f));
    stage.prepare (48000.0, 128);
    auto next = scaling (1.0f);
    next->prepare (48000.0, 128);
    stage.installDeferred (std::move (next));
    stage.update (settings);
    std::vector<float> mono (128, 0.0f), in (128, 0.3f);
    // Models, buffers and settings are made ready before the guard starts, so only the playing and
    // the swap are counted. The 40 blocks are 5120 samples, well beyond the 1920 of a 40 ms fade.
    const test::AllocationGuard guard;
    for (int block = 0; block < 40; ++block)
    {
        stage.beginBlock (128);
        if (stage.runsCapture())
            stage.process (in.data(), mono.data(), 128);
    }
    EXPECT_EQ (guard.heapCalls(), 0);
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
