#include "support/AllocationGuard.h"
#include "support/StepCounter.h"
#include "cabinet/CabinetStage.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = CabinetConvolver::blockSize;

std::unique_ptr<ImpulseKernel> tap (float value) { return makeKernel ({ value }); }

struct Rig
{
    CabinetStage cabinet;
    EngineSettings settings;
    std::vector<float> in = std::vector<float> (block, 1.0f), out = std::vector<float> (block, 0.0f);

    explicit Rig (double rate = fs)
    {
        cabinet.prepare (rate);
        cabinet.update (settings);
    }

    void apply() { cabinet.update (settings); }

    // DC through n blocks; returns the last output sample.
    float run (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
            cabinet.process (in.data(), out.data(), block);
        return out[block - 1];
    }

    float settle() { return run ((int) (0.5 * fs / block)); }
};
} // namespace

TEST (CabinetStage, BlendAndPolarityWeightTheMicrophones)
{
    struct Case
    {
        bool hasA, hasB, micBOn, invert;
        float mix, expected;
    };
    // Mic A is a tap of 1, mic B a tap of 10.
    const Case cases[] = {
        { true, true, false, false, 0.4f, 1.0f },  // mic B off: A alone at unity
        { true, true, true, false, 0.4f, 4.6f },   // 0.6 A + 0.4 B
        { true, true, true, true, 0.4f, -3.4f },   // 0.6 A - 0.4 B
        { true, true, true, false, 1.5f, 10.0f },  // the blend is clamped
        { false, true, true, false, 0.4f, 10.0f }, // no A: B alone
        { false, true, true, true, 0.4f, -10.0f }, // ... with its polarity
        { true, false, true, false, 0.4f, 1.0f },  // no B: A alone
        { false, false, true, false, 0.4f, 0.0f }, // nothing installed: silence
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.settings.micBOn = c.micBOn;
        rig.settings.micBInvert = c.invert;
        rig.settings.micMix = c.mix;
        rig.apply();
        if (c.hasA)
            rig.cabinet.installKernelNow (0, tap (1.0f));
        if (c.hasB)
            rig.cabinet.installKernelNow (1, tap (10.0f));
        rig.cabinet.reset();
        EXPECT_NEAR (rig.settle(), c.expected, 1e-4f) << c.hasA << c.hasB << c.micBOn << c.invert << c.mix;
    }
}

TEST (CabinetStage, FadesInFromSilenceAfterReset)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        Rig rig (rate);
        rig.cabinet.installKernelNow (0, tap (1.0f));
        rig.cabinet.reset();
        const float first = (float) (1.0 - std::exp (-block / (0.02 * rate)));
        rig.run (1);
        for (const float v : rig.out)
            EXPECT_NEAR (v, first, 1e-6f) << rate;
        EXPECT_GT (rig.run (1), first);
        EXPECT_NEAR (rig.settle(), 1.0f, 1e-5f);
    }
}

TEST (CabinetStage, NewKernelCrossFadesOver40Milliseconds)
{
    Rig rig;
    rig.cabinet.installKernelNow (0, tap (1.0f));
    rig.cabinet.reset();
    rig.settle();

    rig.cabinet.installKernelDeferred (0, tap (2.0f));
    EXPECT_NEAR (rig.run (1), 1.0f, 1e-5f); // taken at the end of this block
    const float step = (float) (block / (0.04 * fs));
    const int fadeBlocks = (int) std::ceil (0.04 * fs / block);
    for (int k = 1; k <= fadeBlocks + 2; ++k)
    {
        rig.run (1);
        const float expected = 1.0f + std::min (1.0f, k * step);
        EXPECT_NEAR (rig.out[0], expected, 1e-4f) << k;
        EXPECT_NEAR (rig.out[block - 1], expected, 1e-4f) << k;
    }
    EXPECT_EQ (rig.cabinet.slot (0).previous, nullptr);
    rig.cabinet.reclaimRetiredKernels();
}

TEST (CabinetStage, SecondPostBeforeTheBoundaryWins)
{
    Rig rig;
    rig.cabinet.installKernelNow (0, tap (1.0f));
    rig.cabinet.reset();
    rig.cabinet.installKernelDeferred (0, tap (2.0f));
    rig.cabinet.installKernelDeferred (0, tap (3.0f)); // frees the 2
    rig.cabinet.installKernelDeferred (5, tap (4.0f)); // no such slot: freed
    EXPECT_NEAR (rig.settle(), 3.0f, 1e-4f);
}

TEST (CabinetStage, FullRetiredListHoldsKernelsUntilReclaimed)
{
    Rig rig;
    rig.cabinet.installKernelNow (0, tap (1.0f));
    rig.cabinet.reset();
    rig.settle();

    // Each post retires the kernel before it once its cross-fade is over;
    // the 33rd retirement finds no room and the kernel stays in the slot.
    const int fadeBlocks = (int) (0.05 * fs / block);
    for (int i = 1; i <= CabinetStage::retiredCapacity + 1; ++i)
    {
        rig.cabinet.installKernelDeferred (0, tap (1.0f + (float) i));
        rig.run (fadeBlocks);
        EXPECT_NEAR (rig.out[0], 1.0f + (float) i, 1e-4f) << i;
    }
    EXPECT_NE (rig.cabinet.slot (0).previous, nullptr);

    // With no room for the kernel it still holds, the next one waits.
    const float held = 2.0f + CabinetStage::retiredCapacity;
    rig.cabinet.installKernelDeferred (0, tap (100.0f));
    EXPECT_NEAR (rig.run (fadeBlocks), held, 1e-4f);
    EXPECT_NE (rig.cabinet.slot (0).pending.load(), nullptr);

    rig.cabinet.reclaimRetiredKernels();
    EXPECT_NEAR (rig.run (fadeBlocks), 100.0f, 1e-3f);
    EXPECT_EQ (rig.cabinet.slot (0).pending.load(), nullptr);
}

TEST (CabinetStage, CabinetOffPassesTheInputAndCutsFilterOnlyWhenMoved)
{
    Xorshift32 rng (3);
    std::vector<float> x (4096);
    for (auto& v : x)
        v = 2.0f * rng.nextUniform() - 1.0f;

    const auto render = [&] (bool cabOn, std::initializer_list<float> lowCuts, float highCut) {
        Rig rig;
        rig.settings.cabOn = cabOn;
        rig.settings.cabHighCut = highCut;
        for (const float f : lowCuts)
        {
            rig.settings.cabLowCut = f;
            rig.apply();
        }
        rig.cabinet.installKernelNow (0, tap (0.5f));
        rig.cabinet.reset();
        rig.settle();
        std::vector<float> y (x.size());
        rig.cabinet.process (x.data(), y.data(), (int) x.size());
        return y;
    };

    EXPECT_EQ (render (false, { 400.0f }, 2000.0f), x);

    // At their limits both cuts leave the convolution untouched.
    const auto open = render (true, { 20.0f }, 20000.0f);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR (open[i], 0.5f * x[i], 1e-5f);

    // A move of 0.4 Hz keeps the old design, 0.6 Hz redesigns.
    const auto at100 = render (true, { 100.0f }, 20000.0f);
    EXPECT_EQ (render (true, { 100.0f, 100.4f }, 20000.0f), at100);
    EXPECT_NE (render (true, { 100.0f, 100.6f }, 20000.0f), at100);
    EXPECT_NE (at100, open);
}

TEST (CabinetStage, CutsMovedOffTheirEndsStartFromRest)
{
    // While both cuts sit at their ends the stage skips them; moved later,
    // each must start from rest exactly as a fresh filter would.
    Xorshift32 rng (5);
    std::vector<float> x (2048);
    for (auto& v : x)
        v = 2.0f * rng.nextUniform() - 1.0f;

    const auto render = [&] (float lowCut, float highCut) {
        Rig rig;
        rig.cabinet.installKernelNow (0, tap (0.5f));
        rig.cabinet.reset();
        rig.settle();
        rig.settings.cabLowCut = lowCut;
        rig.settings.cabHighCut = highCut;
        rig.apply();
        std::vector<float> y (x.size());
        rig.cabinet.process (x.data(), y.data(), (int) x.size());
        return y;
    };

    const auto open = render (20.0f, 20000.0f);
    for (const bool moveLowCut : { true, false })
    {
        const auto y = moveLowCut ? render (150.0f, 20000.0f) : render (20.0f, 3000.0f);
        Biquad fresh;
        if (moveLowCut)
            designHighPass (fresh, fs, 150.0f, 0.7071);
        else
            designLowPass (fresh, fs, 3000.0f, 0.7071);
        for (size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ (y[i], (float) fresh.process (open[i])) << (moveLowCut ? "low cut " : "high cut ") << i;
    }
}

TEST (CabinetStage, KernelsChangeWhileAudioRuns)
{
    // A builder thread posts kernels of every size to both slots and
    // reclaims retired ones every few blocks while the audio thread
    // processes, some during a slot's cross-fade and some after it; nothing
    // may crash or turn the output non-finite, and the audio thread neither
    // allocates nor frees.
    CabinetStage cabinet;
    cabinet.prepare (fs);
    EngineSettings s;
    s.micBOn = true;
    cabinet.update (s);
    cabinet.installKernelNow (0, tap (1.0f));
    cabinet.reset();

    // The two threads keep pace by counts, not by time: the builder posts
    // each kernel 4 to 20 blocks after the last one (12 on average), and the
    // audio never runs more than two kernels ahead of the builder.
    constexpr int kernels = 400, averageGap = 12;
    test::StepCounter blocksDone, kernelsPosted;
    std::thread builder ([&] {
        Xorshift32 rng (77);
        long due = 0;
        for (int i = 0; i < kernels; ++i)
        {
            blocksDone.waitFor (due);
            due += 4 * (1 + i % 5);
            cabinet.reclaimRetiredKernels();
            std::vector<float> h (1 + (size_t) (rng.nextUniform() * 24000.0f));
            for (auto& v : h)
                v = (rng.nextUniform() - 0.5f) * 0.01f;
            h[0] = 1.0f;
            cabinet.installKernelDeferred (i % 2, makeKernel (h));
            kernelsPosted.advance();
        }
    });

    std::vector<float> buffer (block);
    Xorshift32 rng (5);
    bool finite = true;
    long allocations = 0, frees = 0;
    for (int b = 0; b < kernels * averageGap; ++b)
    {
        kernelsPosted.waitFor (b / averageGap - 2);
        for (auto& v : buffer)
            v = rng.nextUniform() - 0.5f;
        {
            const test::AllocationGuard guard;
            cabinet.update (s);
            cabinet.process (buffer.data(), buffer.data(), block);
            allocations += guard.allocations();
            frees += guard.frees();
        }
        for (const float v : buffer)
            finite = finite && std::isfinite (v);
        blocksDone.advance();
    }
    builder.join();
    EXPECT_TRUE (finite);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (frees, 0);
}
