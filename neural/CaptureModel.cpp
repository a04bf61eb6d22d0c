#include "neural/CaptureModel.h"

#include <cmath>

namespace vrig
{

CaptureModel::CaptureModel (std::unique_ptr<NeuralNetwork> n, double rate, float inGain, float outGain)
    : network (std::move (n)), modelRate (rate), inputGain (inGain), outputGain (outGain)
{}

void CaptureModel::prepare (double hostRate, int maxHostBlock)
{
    if (network == nullptr)
        return;
    bridged = RateBridge::latencyFor (hostRate, modelRate) > 0;
    int modelBlock = maxHostBlock;
    if (bridged)
    {
        bridge.prepare (hostRate, modelRate, maxHostBlock);
        modelBlock = bridge.maxModelBlock();
    }
    modelIn.assign ((size_t) modelBlock, 0.0f);
    modelOut.assign ((size_t) modelBlock, 0.0f);
    network->prepare (modelBlock); // warms the network up
    reset();
}

void CaptureModel::reset() noexcept
{
    if (network == nullptr)
        return;
    // The settled state kept from the warm-up in prepare, copied back: the
    // engine's recovery calls this on the audio thread.
    network->reset();
    if (bridged)
        bridge.reset();
}

void CaptureModel::process (const float* in, float* out, int n) noexcept
{
    if (network == nullptr)
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    if (! bridged)
    {
        for (int i = 0; i < n; ++i)
            modelIn[(size_t) i] = in[i] * inputGain;
        network->process (modelIn.data(), out, n);
        for (int i = 0; i < n; ++i)
            out[i] *= outputGain;
        return;
    }
    const int count = bridge.convertIn (in, n, modelIn.data());
    for (int i = 0; i < count; ++i)
        modelIn[(size_t) i] *= inputGain;
    network->process (modelIn.data(), modelOut.data(), count);
    for (int i = 0; i < count; ++i)
        modelOut[(size_t) i] *= outputGain;
    bridge.convertOut (modelOut.data(), count, out, n);
}

} // namespace vrig
