// The four pedal slots through the whole engine, in every chain order.
#include "engine/ToneEngine.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;
constexpr int block = 128;
// 80 blocks of 128 make 10240 samples, about 0.21 s at 48 kHz.
constexpr int blocks = 80;

using Order = std::array<int32_t, 4>;

std::vector<Order> allOrders()
{
    std::vector<Order> orders;
    // next_permutation visits the full set of 24 only when it starts from the sorted order; it
    // returns false once it wraps round to that order again.
    Order o { 0, 1, 2, 3 };
    do
        orders.push_back (o);
    while (std::next_permutation (o.begin(), o.end()));
    return orders;
}

// Every pedal on and audible, nothing after them but the output stage.
EngineSettings pedalSettings (const Order& order)
{
    EngineSettings s;
    std::copy (order.begin(), order.end(), s.order);
    s.gateOn = true;
    s.gateTrack = false;
    // The threshold has to lie between the level of the bursts and that of the gaps made in
    // input(), or the gate would stay in one state and its slot would hardly matter.
    s.gateThreshold = -25.0f;
    s.gateRelease = 5.0f;
    s.compOn = true;
    s.compSustain = 7.0f;
    s.drvOn = true;
    s.drvType = 1;
    s.drvDrive = 5.0f;
    s.bstOn = true;
    s.bstGain = 12.0f;
    s.bstTight = 300.0f;
    s.ampOn = false;
    s.cabOn = false;
    s.limOn = false;
    return s;
}

// Tone bursts with quiet gaps so that the gate opens and closes.
std::vector<float> input()
{
    // Samples 0 to 1499 are loud, 1500 to 2999 are 40 dB quieter, and so on; at 48 kHz a stretch
    // lasts 31.25 ms.
    auto x = test::sine (220.0, fs, block * blocks, 0.2f);
    for (size_t i = 0; i < x.size(); ++i)
        if ((i / 1500) % 2 == 1)
            x[i] *= 0.01f;
    return x;
}

// Takes the signal by value and renders it in place. Its length must be a multiple of block,
// because process is handed a full block at every start position.
std::vector<float> renderEngine (const EngineSettings& s, std::vector<float> x)
{
    ToneEngine engine (fs, block);
    // Settings go in before prepare, so the engine is prepared with the order and switches under
    // test rather than with its defaults.
    engine.update (s);
    engine.prepare (fs, block);
    for (size_t start = 0; start < x.size(); start += block)
    {
        float* ch[] = { x.data() + start };
        engine.update (s);
        engine.process (ch, 1, block);
        EXPECT_GE (engine.compReduction, 0.0f);
    }
    return x;
}

// The same stages run by hand in the given order.
std::vector<float> renderReference (const EngineSettings& s, std::vector<float> x)
{
    NoiseGate gate;
    Compressor compressor;
    DrivePedal drive;
    BoostPedal boost;
    Oversampler oversampler;
    // The gate is prepared for the base rate and the other three for four times that, matching the
    // signals they are given below.
    gate.prepare (fs);
    compressor.prepare (4 * fs);
    drive.prepare (4 * fs);
    boost.prepare (4 * fs);
    gate.update (s);
    compressor.update (s);
    drive.update (s);
    boost.update (s);

    std::vector<float> gains (block), work (4 * block), gains4x (4 * block);
    for (size_t start = 0; start < x.size(); start += block)
    {
        float* mono = x.data() + start;
        // The gate's gains are worked out from the input before any pedal has touched it, wherever
        // the gate sits in the order. Slot 0 below only decides where those gains are applied.
        gate.process (mono, gains.data(), block);
        oversampler.upsample (mono, work.data(), block);
        // One gain is held over four oversampled samples: j = 0 to 3 use gains[0], j = 4 to 7 use
        // gains[1].
        for (int j = 0; j < 4 * block; ++j)
            gains4x[(size_t) j] = gains[(size_t) (j / 4)];
        // The numbers in the order select the stage: 0 gate, 1 compressor, 2 drive, 3 boost.
        for (const int32_t kind : s.order)
        {
            if (kind == 0)
                for (int j = 0; j < 4 * block; ++j)
                    work[(size_t) j] *= gains4x[(size_t) j];
            if (kind == 1)
                compressor.process (work.data(), 4 * block);
            if (kind == 2)
                drive.process (work.data(), 4 * block);
            if (kind == 3)
                boost.process (work.data(), 4 * block);
        }
        oversampler.downsample (work.data(), mono, block);
    }
    return x;
}
} // namespace

class ChainOrder : public ::testing::TestWithParam<Order>
{};

TEST_P (ChainOrder, EachSlotRunsItsStage)
{
    const auto s = pedalSettings (GetParam());
    const auto x = input();
    const auto engineOut = renderEngine (s, x);
    // Exact equality also requires the rest of the engine, at its default settings, to pass the
    // signal through bit for bit.
    EXPECT_EQ (engineOut, renderReference (s, x));

    // The order matters for this material: the reversed chain sounds different.
    Order reversed = GetParam();
    // Four different stages can't read the same backwards, so the reversed order differs from the
    // tested one in every instance.
    std::reverse (reversed.begin(), reversed.end());
    EXPECT_NE (engineOut, renderEngine (pedalSettings (reversed), x));
}

// Every control at either end of its travel, loud and silent input, each order.
TEST_P (ChainOrder, FiniteAtParameterExtremes)
{
    for (const bool high : { false, true })
    {
        auto s = pedalSettings (GetParam());
        s.gateThreshold = high ? -10.0f : -90.0f;
        s.gateRelease = high ? 1000.0f : 5.0f;
        s.gateTrack = high;
        s.compSustain = high ? 10.0f : 0.0f;
        s.compAttack = high ? 100.0f : 0.1f;
        s.compLevel = high ? 12.0f : -12.0f;
        s.compBlend = high ? 1.0f : 0.0f;
        s.drvDrive = s.drvTone = high ? 10.0f : 0.0f;
        s.drvLevel = high ? 12.0f : -24.0f;
        s.drvBlend = high ? 1.0f : 0.0f;
        s.bstGain = high ? 24.0f : 0.0f;
        s.bstTight = high ? 800.0f : 20.0f;
        s.bstTone = high ? 10.0f : 0.0f;
        s.geqOn = s.eqOn = true;
        s.geq1 = s.geq5 = high ? 12.0f : -12.0f;
        for (float& g : s.eqGain)
            g = high ? 15.0f : -15.0f;
        s.inGain = high ? 24.0f : -24.0f;
        s.ampOn = true;
        s.ampGain = s.ampMaster = high ? 10.0f : 0.0f;

        for (int type = 0; type < numDriveCircuits; ++type)
        {
            s.drvType = type;
            // Twenty blocks of noise are followed by twenty of zeros, so the stages are also
            // checked while their states decay into silence.
            auto x = test::noise (block * 20, 1.0f);
            x.resize (x.size() + block * 20, 0.0f);
            for (const float y : renderEngine (s, x))
                ASSERT_TRUE (std::isfinite (y)) << "type " << type << (high ? " high" : " low");
        }
    }
}

INSTANTIATE_TEST_SUITE_P (AllOrders, ChainOrder, ::testing::ValuesIn (allOrders()));
