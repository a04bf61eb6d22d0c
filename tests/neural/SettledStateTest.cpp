// The engine's recovery from a blown-up state resets every stage on the
// audio thread, the capture's included: the capture's network goes back to
// the state its warm-up left by copying, allocating nothing and running no
// sample through the network.
#include "engine/ToneEngine.h"
#include "neural/CaptureModel.h"
#include "support/AllocationGuard.h"
#include "tests/neural/NeuralTestCases.h"

#include <gtest/gtest.h>

namespace vrig
{
namespace
{
// Passes its input through and counts the samples it ran.
class CountingNetwork final : public NeuralNetwork
{
public:
    // The counter belongs to the test and must outlive the network. The first test expects
    // preparing a capture to run exactly the 4093 samples given here.
    explicit CountingNetwork (long& counter) : NeuralNetwork (baselineNeuralKernels(), 4093, 1), processed (counter) {}
    void clearState() noexcept override {}
    // With no state to keep, saving and loading leave the pointers where they are.
    size_t stateSize() const noexcept override { return 0; }
    void saveState (float*&) const noexcept override {}
    void loadState (const float*&) noexcept override {}

private:
    void allocate (int) override {}
    void processBlock (const float* in, float* out, int, int n) noexcept override
    {
        processed += n;
        std::copy (in, in + n, out);
    }
    long& processed;
};

TEST (SettledState, TheEnginesRecoveryRunsNoWarmUpAndAllocatesNothing)
{
    // Declared before the engine so that it is destroyed after it: the installed network holds a
    // reference to this counter.
    long processed = 0;
    EngineSettings s;
    s.ampSource = 1;
    ToneEngine engine (48000.0, 128);
    engine.update (s);
    engine.prepare (48000.0, 128);
    // The host runs at 48000, so the first capture matches its rate and the second doesn't.
    for (double captureRate : { 48000.0, 44100.0 })
    {
        auto model =
            std::make_unique<CaptureModel> (std::make_unique<CountingNetwork> (processed), captureRate, 1.0f, 1.0f);
        model->prepare (48000.0, 128);
        EXPECT_EQ (processed, 4093) << "the warm-up runs when the capture is prepared";
        engine.getCapture().installNow (std::move (model));
        engine.reset();

        std::vector<float> l (128, 0.1f), r (128, 0.1f);
        float* channels[2] = { l.data(), r.data() };
        engine.process (channels, 2, 128);
        const long afterBlock = processed;
        // Without this, a capture that was never run would pass the check after the reset as well.
        EXPECT_GT (afterBlock, 4093) << "the capture plays";
        {
            // The guard covers the reset alone; building and installing the model are outside its
            // scope.
            const test::AllocationGuard guard;
            engine.reset();
            EXPECT_EQ (guard.heapCalls(), 0) << captureRate;
        }
        EXPECT_EQ (processed, afterBlock) << "the recovery ran samples through the capture";
        // The next capture's warm-up is compared with an exact count, so counting starts afresh.
        processed = 0;
    }
}

TEST (SettledState, AResetCaptureSoundsAsItDidWhenItWasLoaded)
{
    // The real networks, at the capture's rate and across a rate bridge.
    auto a2 = trainerA2Container();
    fillRandomWeights (a2, 6);
    auto lstm = trainerLstm (16);
    fillRandomWeights (lstm, 7);
    auto standard = trainerWaveNet (TrainerSize::standard);
    fillRandomWeights (standard, 8);
    const auto x = test::testInput (1500);
    for (const auto* blueprint : { &a2, &lstm, &standard })
        for (double hostRate : { 48000.0, 44100.0 })
        {
            CaptureModel model (buildNeuralNetwork (*blueprint), 48000.0, 1.0f, 1.0f);
            model.prepare (hostRate, 256);
            std::vector<float> in (x.begin(), x.end()), first (x.size()), second (x.size()), noise (x.size(), 0.7f);
            // Blocks of 250 stay within the 256 prepared for. The length must be a multiple of
            // 250, as 1500 is, or the last block would run past the vectors.
            for (size_t i = 0; i < in.size(); i += 250)
                model.process (in.data() + i, first.data() + i, 250);
            // A constant 0.7, processed in place, moves the network away from its loaded state, so
            // the reset has something to undo.
            for (size_t i = 0; i < in.size(); i += 250)
                model.process (noise.data() + i, noise.data() + i, 250);
            {
                const test::AllocationGuard guard;
                model.reset();
                EXPECT_EQ (guard.heapCalls(), 0);
            }
            for (size_t i = 0; i < in.size(); i += 250)
                model.process (in.data() + i, second.data() + i, 250);
            // Compared without tolerance: the same state, input and block sizes must give the same
            // floats, so any state the reset leaves behind can show up here.
            EXPECT_EQ (first, second) << describeLayout (*blueprint) << " at " << hostRate;
        }
}

} // namespace
} // namespace vrig
