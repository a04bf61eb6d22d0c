// Captures in several sizes as the audio thread plays them: which networks
// a load prepares, the one that plays at each size, and the cross-fade when
// the size moves, alone and against the stage's own fades.
#include "neural/CaptureModel.h"
#include "neural/CaptureSizePlan.h"
#include "neural/CaptureStage.h"
#include "support/AllocationGuard.h"
#include "tests/neural/NeuralTestCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
using test::container;
using test::slimmable;

NeuralBlueprint gain (float g)
{
    auto b = test::linear (1, false);
    b.weights = { g };
    return b;
}

// A capture of one-tap gains, one per size: what plays is read off its output.
std::unique_ptr<CaptureModel> gains (std::vector<float> perSize, std::vector<double> breakpoints)
{
    std::vector<std::unique_ptr<NeuralNetwork>> networks;
    for (float g : perSize)
        networks.push_back (buildNeuralNetwork (gain (g)));
    auto model = std::make_unique<CaptureModel> (std::move (networks), std::move (breakpoints), 48000.0, 1.0f, 1.0f);
    model->prepare (48000.0, 128);
    return model;
}

std::unique_ptr<CaptureModel> planned (const NeuralBlueprint& blueprint, int block)
{
    const auto plan = planCaptureSizes (blueprint);
    auto model =
        std::make_unique<CaptureModel> (buildPlannedNetworks (blueprint, plan), plan.breakpoints, 48000.0, 1.0f, 1.0f);
    model->prepare (48000.0, block);
    return model;
}

constexpr float fadeStep = 1.0f / (0.04f * 48000.0f); // one sample of a 40 ms fade at 48 kHz

float largestJump (const std::vector<float>& x)
{
    float jump = 0.0f;
    for (size_t i = 1; i < x.size(); ++i)
        jump = std::max (jump, std::fabs (x[i] - x[i - 1]));
    return jump;
}

TEST (CaptureSizePlan, EveryRangePlaysWhatTheFormatPicksThere)
{
    struct Case
    {
        const char* what;
        NeuralBlueprint blueprint;
        size_t networks;
    };
    const Case cases[] = {
        { "A2 container", container ({ { 0.5, trainerA2 (3) }, { 1.0, trainerA2 (8) } }), 2 },
        { "container of three", container ({ { 0.3, gain (1) }, { 0.6, test::lstm (1, 4) }, { 1.0, gain (2) } }), 3 },
        { "container whose first size never plays",
          container ({ { 0.0, gain (1) }, { 0.5, gain (2) }, { 2, gain (3) } }), 2 },
        { "slimmable WaveNet of two arrays", slimmable(), 4 },
        { "plain WaveNet", trainerWaveNet (TrainerSize::nano), 1 },
        { "one-part container", container ({ { 1.0, trainerLstm (4) } }), 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto plan = planCaptureSizes (c.blueprint);
        ASSERT_EQ (plan.count(), c.networks);
        ASSERT_EQ (plan.breakpoints.size() + 1, plan.count());
        EXPECT_TRUE (std::is_sorted (plan.breakpoints.begin(), plan.breakpoints.end()));
        // Across the whole control, in steps of 1/400, the network the plan
        // picks is the one the format plays at that size.
        for (int step = 0; step <= 400; ++step)
        {
            const double size = step / 400.0;
            const size_t index = sizeIndexAt (plan.breakpoints, size);
            ASSERT_LT (index, plan.count());
            const auto expected = blueprintAtSize (c.blueprint, size);
            const auto picked = blueprintAtSize (c.blueprint, plan.sizes[index]);
            EXPECT_EQ (picked.weights, expected.weights) << size;
            EXPECT_EQ (multiplyAddsPerSample (picked), multiplyAddsPerSample (expected)) << size;
        }
    }
}

TEST (CaptureSizePlan, TooManySizesOrTooCostlyAWarmUpPlayTheFullSizeOnly)
{
    // Twenty channel counts are more networks than a load prepares.
    auto many = waveNetOf ({ uniformLayerArray (1, 20, 1, { 1, 2 }) });
    for (int c = 1; c <= 20; ++c)
        many.layerArrays[0].slimChannels.push_back (c);
    ASSERT_EQ (sizeBreakpoints (many).size(), 19u);
    // Two LSTMs of 150 cells pass alone (2.2 billion multiply-adds each to
    // warm up) but not together; of 100 cells (1 billion), together too.
    const auto wide = [] (int cells) {
        return container ({ { 0.5, trainerLstm (cells) }, { 1.0, trainerLstm (cells) } });
    };
    struct Case
    {
        const char* what;
        NeuralBlueprint blueprint;
        size_t networks;
    };
    const Case cases[] = { { "20 sizes", many, 1 }, { "150 cells", wide (150), 1 }, { "100 cells", wide (100), 2 } };
    for (const auto& c : cases)
    {
        const auto plan = planCaptureSizes (c.blueprint);
        EXPECT_EQ (plan.count(), c.networks) << c.what;
        if (c.networks == 1)
        {
            EXPECT_TRUE (plan.breakpoints.empty()) << c.what;
            EXPECT_EQ (plan.sizes, std::vector<double> { 1.0 }) << c.what;
        }
    }
}

TEST (CaptureModelSizes, EachSizePlaysExactlyItsOwnNetwork)
{
    // From the start at a size, the model plays what that size's plain
    // network plays, sample for sample.
    const auto a2 = container ({ { 0.5, trainerA2 (3) }, { 1.0, trainerA2 (8) } });
    const auto x = test::testInput (3000);
    const std::vector<float> in (x.begin(), x.end());
    for (const auto& [what, blueprint] : { std::pair { "A2 container", a2 }, { "slimmable WaveNet", slimmable() } })
        for (double size : { 0.0, 0.4, 0.5, 0.9, 1.0 })
        {
            auto model = planned (blueprint, 100);
            model->startAtSize (size);
            auto plain = buildNeuralNetwork (blueprint, size);
            plain->prepare (100);
            std::vector<float> heard (in.size()), expected (in.size());
            for (size_t start = 0; start < in.size(); start += 100)
            {
                model->process (in.data() + start, heard.data() + start, 100);
                plain->process (in.data() + start, expected.data() + start, 100);
            }
            EXPECT_EQ (heard, expected) << what << " at " << size;
        }
}

TEST (CaptureModelSizes, MovingTheSizeCrossFadesOverFortyMillisecondsFromTheSettledState)
{
    // A2's small network plays, then the full one takes over: after the
    // 40 ms fade the model plays exactly what the full network plays from
    // its settled state on the input since the change.
    const auto a2 = container ({ { 0.5, trainerA2 (3) }, { 1.0, trainerA2 (8) } });
    const auto x = test::testInput (9600);
    const std::vector<float> in (x.begin(), x.end());
    auto model = planned (a2, 128);
    model->startAtSize (0.0);
    const size_t change = 1280;
    std::vector<float> heard (in.size());
    for (size_t start = 0; start < in.size(); start += 128)
    {
        if (start == change)
            model->followSize (1.0, true);
        model->process (in.data() + start, heard.data() + start, 128);
    }
    auto full = buildNeuralNetwork (a2, 1.0);
    full->prepare (128);
    std::vector<float> fresh (in.size() - change);
    for (size_t start = 0; start < fresh.size(); start += 128)
        full->process (in.data() + change + start, fresh.data() + start, 128);
    const size_t fade = 1920;
    EXPECT_FALSE (model->isChangingSize());
    EXPECT_TRUE (std::equal (fresh.begin() + (long) fade, fresh.end(), heard.begin() + (long) (change + fade)));
    EXPECT_FALSE (std::equal (fresh.begin(), fresh.begin() + 64, heard.begin() + (long) change)) << "a fade, not a cut";
}

TEST (CaptureModelSizes, OnlyACrossedBreakpointChangesWhatPlaysAndChangesWaitForEachOther)
{
    // Gains -1, +1 and +0.5 at sizes [0, 0.3), [0.3, 0.7) and [0.7, 1]; the
    // input is 0.5, so the output names the network (or the fade) playing.
    auto model = gains ({ -1.0f, 1.0f, 0.5f }, { 0.3, 0.7 });
    model->startAtSize (0.0);
    const std::vector<float> in (128, 0.5f);
    std::vector<float> heard;
    const auto play = [&] (int blocks, double size) {
        for (int b = 0; b < blocks; ++b)
        {
            model->followSize (size, true);
            std::vector<float> out (128);
            model->process (in.data(), out.data(), 128);
            heard.insert (heard.end(), out.begin(), out.end());
        }
    };
    play (4, 0.0);
    play (4, 0.29); // within the first range: nothing changes
    EXPECT_FALSE (model->isChangingSize());
    EXPECT_TRUE (std::all_of (heard.begin(), heard.end(), [] (float v) { return v == -0.5f; }));

    // 0.5 starts a fade to +1; 1.0 asked half-way waits for it, then fades on.
    play (7, 0.5);
    EXPECT_TRUE (model->isChangingSize());
    play (40, 1.0);
    EXPECT_EQ (model->sizeIndex(), 2u);
    EXPECT_FALSE (model->isChangingSize());
    EXPECT_EQ (*std::max_element (heard.begin(), heard.end()), 0.5f) << "the first fade ran to its end";
    EXPECT_EQ (heard.back(), 0.25f);
    EXPECT_LE (largestJump (heard), 1.0f * fadeStep * 1.0001f);

    // While nothing is heard the size changes at once.
    model->followSize (0.0, false);
    EXPECT_FALSE (model->isChangingSize());
    std::vector<float> out (128);
    model->process (in.data(), out.data(), 128);
    EXPECT_EQ (out.front(), -0.5f);
}

struct SizeStageTest : ::testing::Test
{
    CaptureStage stage;
    EngineSettings settings;
    std::vector<float> heard;

    void SetUp() override
    {
        stage.prepare (48000.0, 128);
        settings.ampSource = 1;
        settings.ampLevel = 0.0f;
    }

    void play (int blocks, float size)
    {
        for (int b = 0; b < blocks; ++b)
        {
            settings.ampCaptureSize = size;
            stage.update (settings);
            stage.beginBlock (128);
            std::vector<float> mono (128, 0.0f), in (128, 0.5f);
            stage.process (in.data(), mono.data(), 128);
            heard.insert (heard.end(), mono.begin(), mono.end());
        }
    }
};

TEST_F (SizeStageTest, ACaptureArrivingDuringAChangeOfSizeWaitsForItsEnd)
{
    settings.ampCaptureSize = 1.0f;
    stage.update (settings);
    stage.installNow (gains ({ -1.0f, 1.0f }, { 0.5 }));
    stage.reset();
    play (2, 1.0f);
    play (5, 0.0f); // a fade from +0.5 towards -0.5, a third of the way
    auto next = gains ({ 0.5f }, {});
    stage.installDeferred (std::move (next));
    play (60, 0.0f);
    EXPECT_EQ (*std::min_element (heard.begin(), heard.end()), -0.5f) << "the change of size ran to its end";
    EXPECT_EQ (heard.back(), 0.25f);
    EXPECT_LE (largestJump (heard), 1.0f * fadeStep * 1.0001f);
    stage.reclaimRetired();
}

TEST_F (SizeStageTest, AChangeOfSizeDuringACaptureFadeWaitsAndTheNewcomerStartsAtTheSizeAskedFor)
{
    settings.ampCaptureSize = 0.0f;
    stage.update (settings);
    stage.installNow (gains ({ 0.0f }, {}));
    stage.reset();
    play (2, 0.0f);
    // The newcomer starts at size 0 (-0.5), not at its full size.
    stage.installDeferred (gains ({ -1.0f, 1.0f }, { 0.5 }));
    play (1, 0.0f);
    EXPECT_LT (heard.back(), 0.0f);
    play (4, 0.0f);
    play (60, 1.0f); // asked while the capture still fades in
    EXPECT_EQ (*std::min_element (heard.begin(), heard.end()), -0.5f) << "the capture's fade ran to its end";
    EXPECT_EQ (heard.back(), 0.5f);
    EXPECT_LE (largestJump (heard), 1.0f * fadeStep * 1.0001f);
    stage.reclaimRetired();
}

TEST_F (SizeStageTest, SweepingTheSizeAllocatesNothing)
{
    // A2 plays while the size sweeps down across its breakpoint, then jumps
    // back and forth faster than a fade lasts; the stage's reset (the
    // engine's recovery) lands in the middle of a change. Against the same
    // input at the full size throughout, what is heard moved.
    const auto a2 = container ({ { 0.5, trainerA2 (3) }, { 1.0, trainerA2 (8) } });
    const auto x = test::testInput (128);
    const std::vector<float> in (x.begin(), x.end());
    const auto run = [&] (CaptureStage& s, bool sweep) {
        settings.ampCaptureSize = 1.0f;
        s.prepare (48000.0, 128);
        s.update (settings);
        s.installNow (planned (a2, 128));
        s.reset();
        std::vector<float> out, mono (128);
        out.reserve (120 * 128);
        long heapCalls = 0;
        {
            const test::AllocationGuard guard;
            for (int block = 0; block < 120; ++block)
            {
                const float swept = block < 60 ? 1.0f - (float) block / 60.0f : (float) ((block / 3) % 2);
                settings.ampCaptureSize = sweep ? swept : 1.0f;
                s.update (settings);
                s.beginBlock (128);
                s.process (in.data(), mono.data(), 128);
                if (block == 80)
                    s.reset();
                out.insert (out.end(), mono.begin(), mono.end());
            }
            heapCalls = guard.heapCalls();
        }
        EXPECT_EQ (heapCalls, 0) << "while the size " << (sweep ? "moved" : "stayed");
        return out;
    };
    CaptureStage full;
    const auto swept = run (stage, true);
    EXPECT_TRUE (std::all_of (swept.begin(), swept.end(), [] (float v) { return std::isfinite (v); }));
    EXPECT_NE (swept, run (full, false));
}

} // namespace
} // namespace vrig
