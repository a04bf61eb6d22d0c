#include "engine/SampleGuard.h"
#include "engine/ToneEngine.h"
#include "engine/Xorshift.h"
#include "neural/TrainerLayouts.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace vrig;

namespace
{
const float notANumber = std::numeric_limits<float>::quiet_NaN();
const float infinity = std::numeric_limits<float>::infinity();

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// Reproducible guitar-level noise with one bad value planted where asked.
std::vector<float> noise (int n, uint32_t seed)
{
    Xorshift32 random (seed);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = 0.8f * (2.0f * random.nextUniform() - 1.0f);
    return x;
}
} // namespace

TEST (SampleGuard, ReplacesWhatIsNoSignalAndPassesTheRestBitForBit)
{
    const float smallest = std::numeric_limits<float>::denorm_min();
    const std::pair<float, float> cases[] = {
        { notANumber, 0.0f }, { -notANumber, 0.0f }, { infinity, 0.0f },     { -infinity, 0.0f },
        { 1e30f, 1000.0f },   { -3e38f, -1000.0f },  { FLT_MAX, 1000.0f },   { -FLT_MAX, -1000.0f },
        { 1000.5f, 1000.0f }, { 1000.0f, 1000.0f },  { -1000.0f, -1000.0f }, { 999.99f, 999.99f },
        { 0.3f, 0.3f },       { -0.0f, -0.0f },      { smallest, smallest }, { -1.0f, -1.0f },
    };
    for (const auto& [in, out] : cases)
        EXPECT_TRUE (sameBits (guardedSample (in), out)) << in << " gave " << guardedSample (in);
}

TEST (SampleGuard, MonoInputMatchesTheSampleFormAtEveryLengthAndPosition)
{
    // Lengths cover the four-wide loop and every tail; a bad value visits each position.
    for (int n = 0; n <= 11; ++n)
        for (int bad = -1; bad < n; ++bad)
            for (const float value : { notANumber, infinity, -infinity, 1e30f, -3e38f })
            {
                auto l = noise (n, 11u + (uint32_t) n), r = noise (n, 97u + (uint32_t) n);
                if (bad >= 0)
                    l[(size_t) bad] = r[(size_t) (n - 1 - bad)] = value;
                std::vector<float> stereo ((size_t) n), mono ((size_t) n);
                guardedMonoInput (l.data(), r.data(), stereo.data(), n);
                guardedMonoInput (l.data(), nullptr, mono.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const float expected = (guardedSample (l[(size_t) i]) + guardedSample (r[(size_t) i])) * 0.5f;
                    EXPECT_TRUE (sameBits (stereo[(size_t) i], expected)) << n << " " << bad << " " << i;
                    EXPECT_TRUE (sameBits (mono[(size_t) i], guardedSample (l[(size_t) i]))) << n << " " << bad;
                }
                if (bad < 0) // sound input: exactly the plain sum
                {
                    for (int i = 0; i < n; ++i)
                        EXPECT_TRUE (sameBits (stereo[(size_t) i], (l[(size_t) i] + r[(size_t) i]) * 0.5f));
                }
            }
}

TEST (SampleGuard, FindsEveryNonFiniteValueWhereverItSits)
{
    for (int n = 1; n <= 11; ++n)
    {
        const auto clean = noise (n, 5u);
        EXPECT_TRUE (allFinite (clean.data(), clean.data(), n));
        EXPECT_EQ (countNonFinite (clean.data(), n), 0);
        for (int bad = 0; bad < n; ++bad)
            for (const float value : { notANumber, infinity, -infinity })
            {
                auto a = clean, b = clean;
                a[(size_t) bad] = value;
                EXPECT_FALSE (allFinite (a.data(), b.data(), n)) << n << " " << bad;
                EXPECT_FALSE (allFinite (b.data(), a.data(), n)) << n << " " << bad;
                EXPECT_EQ (countNonFinite (a.data(), n), 1);
            }
    }
    const float extremes[] = { FLT_MAX, -FLT_MAX, std::numeric_limits<float>::denorm_min(), -0.0f, 1e30f };
    EXPECT_TRUE (allFinite (extremes, extremes, 5));
}

// The engine frame: a bad input sample counts as 0, and an output that blew
// up by another path comes out as silence for that block, after which the
// engine carries on as if freshly reset.
namespace
{
constexpr int frameBlock = 128;

// Heap calls made inside the engine's process calls of the last run.
long engineHeapCalls = 0;

struct EngineRun
{
    EngineSettings settings;
    // Loaded before the first block when set: a 44.1 kHz nano WaveNet, whose
    // state and rate bridge a reset must bring back too.
    bool withCapture = false;
    // The settings of one block, when set.
    const EngineSettings* blowUp = nullptr;
    int blowUpBlock = -1;
    // The engine is reset before this block.
    int resetBlock = -1;
};

std::unique_ptr<CaptureModel> nanoCapture()
{
    auto blueprint = trainerWaveNet (TrainerSize::nano);
    fillRandomWeights (blueprint, 12);
    return std::make_unique<CaptureModel> (buildNeuralNetwork (blueprint), 44100.0, 1.0f, 1.0f);
}

std::vector<float> runEngine (const EngineRun& run, const std::vector<float>& input)
{
    engineHeapCalls = 0;
    auto engine = std::make_unique<ToneEngine> (48000.0, frameBlock);
    engine->update (run.settings);
    engine->prepare (48000.0, frameBlock);
    if (run.withCapture)
    {
        engine->getCapture().installNow (nanoCapture());
        engine->reset();
    }
    std::vector<float> l = input, r = input, out (input.size());
    for (size_t start = 0, block = 0; start < input.size(); start += frameBlock, ++block)
    {
        engine->update (run.blowUp != nullptr && (int) block == run.blowUpBlock ? *run.blowUp : run.settings);
        float* ch[] = { l.data() + start, r.data() + start };
        test::AllocationGuard guard;
        if ((int) block == run.resetBlock)
            engine->reset();
        engine->process (ch, 2, frameBlock);
        engineHeapCalls += guard.heapCalls();
        for (int i = 0; i < frameBlock; ++i)
            out[start + (size_t) i] = 0.5f * (l[start + (size_t) i] + r[start + (size_t) i]);
    }
    return out;
}
} // namespace

TEST (SampleGuard, EngineHearsABadSampleAsSilence)
{
    EngineRun run;
    auto input = noise (40 * frameBlock, 3u);
    for (auto& x : input)
        x *= 0.3f;
    input[(size_t) (10 * frameBlock + 5)] = 0.0f;
    const auto zero = runEngine (run, input);
    for (const float value : { notANumber, infinity, -infinity })
    {
        input[(size_t) (10 * frameBlock + 5)] = value;
        const auto out = runEngine (run, input);
        EXPECT_EQ (std::memcmp (out.data(), zero.data(), out.size() * sizeof (float)), 0) << value;
    }
}

TEST (SampleGuard, EngineSilencesABlownUpBlockAndCarriesOn)
{
    // No cabinet: a bare engine has no impulse loaded. A capture plays in
    // place of the amp, with delay and reverb after it.
    EngineRun run;
    run.settings.cabOn = false;
    run.settings.dlyOn = run.settings.revOn = true;
    run.settings.ampSource = 1;
    run.withCapture = true;
    auto input = noise (60 * frameBlock, 9u);
    for (auto& x : input)
        x *= 0.3f;

    // An output gain that is no number poisons its smoother: the block it
    // arrives in and the next (the smoother still holds it) are lost.
    auto broken = run.settings;
    broken.outGain = notANumber;
    constexpr int brokenBlock = 20;
    run.blowUp = &broken;
    run.blowUpBlock = brokenBlock;
    const auto out = runEngine (run, input);
    EXPECT_EQ (engineHeapCalls, 0) << "starting afresh touches no heap";

    EngineRun clean = run;
    clean.blowUp = nullptr;
    const auto before = runEngine (clean, input);
    clean.resetBlock = brokenBlock + 2;
    const auto resetThere = runEngine (clean, input);

    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE (std::isfinite (out[i])) << i;
    EXPECT_EQ (std::memcmp (out.data(), before.data(), brokenBlock * frameBlock * sizeof (float)), 0);
    for (int i = brokenBlock * frameBlock; i < (brokenBlock + 2) * frameBlock; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0f) << i;

    // From the next block on it sounds as an engine reset there would: the
    // capture too starts from its settled state.
    const size_t after = (brokenBlock + 2) * frameBlock;
    float loudest = 0.0f;
    for (size_t i = after; i < out.size(); ++i)
    {
        ASSERT_EQ (out[i], resetThere[i]) << i;
        loudest = std::max (loudest, std::fabs (out[i]));
    }
    EXPECT_GT (loudest, 0.05f);
}
