#pragma once
// Runs a capture at its own sample rate inside a host running at another:
// the host's signal is converted to the capture's rate, processed, and
// converted back, with a fixed delay of latencySamples() host samples.
// Both conversions are Hann-windowed sinc interpolators (the cut-off at
// 0.97 of the lower Nyquist frequency, 24 zero crossings each side), read
// from a table of 256 phases per sample with linear interpolation between
// them. Every output sample is placed by its absolute position in the
// stream, so the delay never drifts.
#include <cstdint>
#include <vector>

namespace vrig
{

class RateBridge
{
public:
    // Allocates. hostRate != modelRate; blocks of up to maxHostBlock.
    void prepare (double hostRate, double modelRate, int maxHostBlock);
    void reset() noexcept;

    // The most model-rate samples one host block gives.
    int maxModelBlock() const noexcept { return modelBlockCapacity; }
    int latencySamples() const noexcept { return latency; }

    // Converts n host samples to the model's rate (returns how many), then
    // takes back as many processed samples from modelOut and gives n host
    // samples. Call convertIn, process its output, then convertOut.
    int convertIn (const float* hostIn, int n, float* modelIn) noexcept;
    void convertOut (const float* modelOut, int count, float* hostOut, int n) noexcept;

    // The delay for a pair of rates, without preparing anything.
    static int latencyFor (double hostRate, double modelRate) noexcept;

private:
    struct Kernel
    {
        double step = 1.0;        // input samples per output sample
        float cutoff = 1.0f;      // of the input's Nyquist frequency
        int halfWidth = 1;        // in input samples
        std::vector<float> table; // kernel at u = i / phases, i = 0 .. (halfWidth + 1) * phases
        void design (double inRate, double outRate);
        float at (double u) const noexcept;
    };

    static float interpolate (const Kernel&, const float* ring, int mask, double position) noexcept;

    Kernel toModel, toHost;
    int latency = 0, modelBlockCapacity = 0;
    std::vector<float> hostRing, modelRing;
    int hostMask = 0, modelMask = 0;
    int64_t hostCount = 0, modelCount = 0, nextModel = 0, nextHost = 0;
};

} // namespace vrig
