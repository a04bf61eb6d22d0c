#pragma once
// One loaded capture as the audio thread plays it: the network, its input
// and output calibration, and the rate bridge when the host runs at another
// rate than the capture was trained at. Built and prepared off the audio
// thread; process never allocates, locks or waits.
//
// A capture in several sizes holds one network per size (see
// CaptureSizePlan.h), all prepared: moving to another size cross-fades to
// that network over 40 ms, from its settled state, as a newly loaded capture
// fades in. One change of size runs at a time, so at most two networks play.
#include "neural/NeuralNetwork.h"
#include "neural/RateBridge.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vrig
{

class CaptureModel
{
public:
    // A null network makes the empty model, which stands for "no capture".
    CaptureModel (std::unique_ptr<NeuralNetwork> network, double modelRate, float inputGain, float outputGain);
    // One network per size, the smallest first; `breakpoints` (ascending,
    // one fewer) are the size values where the next one takes over.
    CaptureModel (std::vector<std::unique_ptr<NeuralNetwork>> sizes, std::vector<double> breakpoints, double modelRate,
                  float inputGain, float outputGain);

    bool isEmpty() const noexcept { return networks.empty(); }
    double getModelRate() const noexcept { return modelRate; }

    // Allocates for the host's rate and block size and warms every network up.
    void prepare (double hostRate, int maxHostBlock);
    // Back to the settled state of the network playing, by copying it (no
    // warm-up runs); a change of size under way is finished at once.
    void reset() noexcept;
    // n <= the prepared block size; in and out may be the same buffer.
    void process (const float* in, float* out, int n) noexcept;

    // The size value (0..1) to play at. A change of what plays starts with
    // the next process call: a cross-fade when `heard`, otherwise at once.
    // While a change runs, a new one waits for its end.
    void followSize (double size, bool heard) noexcept;
    // Plays at `size` from now on, without a fade.
    void startAtSize (double size) noexcept;
    bool isChangingSize() const noexcept { return fadingFrom != none; }
    size_t sizeCount() const noexcept { return networks.size(); }
    // Which network plays (the one fading in while a change runs).
    size_t sizeIndex() const noexcept { return playing; }

    // Host samples of delay the rate bridge adds (0 when none is needed).
    int latencySamples() const noexcept { return bridged ? bridge.latencySamples() : 0; }

    // The loader's number for this load (0 for none): a failure the audio
    // thread reports later names the capture that gave it.
    void setLoadId (std::uint64_t id) noexcept { loadId = id; }
    std::uint64_t getLoadId() const noexcept { return loadId; }

private:
    static constexpr size_t none = ~(size_t) 0;

    // Switches to network `index` from its settled state.
    void playFromSettled (size_t index) noexcept;
    void runNetworks (const float* in, float* out, int n) noexcept;

    std::vector<std::unique_ptr<NeuralNetwork>> networks;
    std::vector<double> breakpoints;
    std::vector<char> touched; // per network: it played since it was last settled
    size_t playing = 0, fadingFrom = none;
    int fadePosition = 0, fadeLength = 1; // samples of the change of size at the capture's rate

    std::uint64_t loadId = 0;
    double modelRate;
    float inputGain, outputGain;
    bool bridged = false;
    RateBridge bridge;
    std::vector<float> modelIn, modelOut, fadingOut;
};

} // namespace vrig
