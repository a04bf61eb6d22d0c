#pragma once
// One loaded capture as the audio thread plays it: the network, its input
// and output calibration, and the rate bridge when the host runs at another
// rate than the capture was trained at. Built and prepared off the audio
// thread; process never allocates, locks or waits.
#include "neural/NeuralNetwork.h"
#include "neural/RateBridge.h"

#include <cstdint>
#include <memory>

namespace vrig
{

class CaptureModel
{
public:
    // A null network makes the empty model, which stands for "no capture".
    CaptureModel (std::unique_ptr<NeuralNetwork> network, double modelRate, float inputGain, float outputGain);

    bool isEmpty() const noexcept { return network == nullptr; }
    double getModelRate() const noexcept { return modelRate; }

    // Allocates for the host's rate and block size and warms the network up.
    void prepare (double hostRate, int maxHostBlock);
    // Back to the network's settled state, by copying it (no warm-up runs).
    void reset() noexcept;
    // n <= the prepared block size; in and out may be the same buffer.
    void process (const float* in, float* out, int n) noexcept;

    // Host samples of delay the rate bridge adds (0 when none is needed).
    int latencySamples() const noexcept { return bridged ? bridge.latencySamples() : 0; }

    // The loader's number for this load (0 for none): a failure the audio
    // thread reports later names the capture that gave it.
    void setLoadId (std::uint64_t id) noexcept { loadId = id; }
    std::uint64_t getLoadId() const noexcept { return loadId; }

private:
    std::unique_ptr<NeuralNetwork> network;
    std::uint64_t loadId = 0;
    double modelRate;
    float inputGain, outputGain;
    bool bridged = false;
    RateBridge bridge;
    std::vector<float> modelIn, modelOut;
};

} // namespace vrig
