#include "neural/CaptureModel.h"

#include "neural/CaptureSizePlan.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
std::vector<std::unique_ptr<NeuralNetwork>> onlyNetwork (std::unique_ptr<NeuralNetwork> network)
{
    std::vector<std::unique_ptr<NeuralNetwork>> networks;
    if (network != nullptr)
        networks.push_back (std::move (network));
    return networks;
}

constexpr double sizeFadeSeconds = 0.04;
} // namespace

CaptureModel::CaptureModel (std::unique_ptr<NeuralNetwork> n, double rate, float inGain, float outGain)
    : CaptureModel (onlyNetwork (std::move (n)), {}, rate, inGain, outGain)
{}

CaptureModel::CaptureModel (std::vector<std::unique_ptr<NeuralNetwork>> sizes, std::vector<double> points, double rate,
                            float inGain, float outGain)
    : networks (std::move (sizes)),
      breakpoints (std::move (points)),
      touched (networks.size(), 0),
      modelRate (rate),
      inputGain (inGain),
      outputGain (outGain)
{
    // A breakpoint without a network to go with it would pick none.
    if (breakpoints.size() + 1 > networks.size())
        breakpoints.resize (networks.empty() ? 0 : networks.size() - 1);
    playing = networks.empty() ? 0 : networks.size() - 1; // the full size until told otherwise
}

void CaptureModel::prepare (double hostRate, int maxHostBlock)
{
    if (isEmpty())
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
    fadingOut.assign (networks.size() > 1 ? (size_t) modelBlock : 0, 0.0f);
    fadeLength = std::max (1, (int) std::lround (sizeFadeSeconds * modelRate));
    for (auto& network : networks)
        network->prepare (modelBlock); // warms the network up
    std::fill (touched.begin(), touched.end(), 0);
    reset();
}

void CaptureModel::reset() noexcept
{
    if (isEmpty())
        return;
    // The settled state kept from the warm-up in prepare, copied back: the
    // engine's recovery calls this on the audio thread.
    fadingFrom = none;
    networks[playing]->reset();
    touched[playing] = 0;
    if (bridged)
        bridge.reset();
}

void CaptureModel::playFromSettled (size_t index) noexcept
{
    playing = index;
    if (touched[index] != 0)
        networks[index]->reset();
    touched[index] = 0;
}

void CaptureModel::followSize (double size, bool heard) noexcept
{
    if (isEmpty())
        return;
    if (isChangingSize())
    {
        if (heard)
            return;
        // Nothing is heard: a change left half-way is over.
        fadingFrom = none;
    }
    const size_t wanted = sizeIndexAt (breakpoints, size);
    if (wanted == playing)
        return;
    if (heard)
    {
        fadingFrom = playing;
        fadePosition = 0;
    }
    playFromSettled (wanted);
}

void CaptureModel::startAtSize (double size) noexcept
{
    if (isEmpty())
        return;
    fadingFrom = none;
    playFromSettled (sizeIndexAt (breakpoints, size));
}

void CaptureModel::runNetworks (const float* in, float* out, int n) noexcept
{
    networks[playing]->process (in, out, n);
    touched[playing] = 1;
    if (fadingFrom == none)
        return;
    // The network left behind fades out under the one taking over, sample
    // by sample at the capture's rate.
    // Once it is over, the new one plays as it is, to the last bit.
    float* before = fadingOut.data();
    networks[fadingFrom]->process (in, before, n);
    for (int i = 0; i < n && fadePosition < fadeLength; ++i)
    {
        const float g = (float) ++fadePosition / (float) fadeLength;
        if (g < 1.0f)
            out[i] = before[i] + (out[i] - before[i]) * g;
    }
    if (fadePosition >= fadeLength)
        fadingFrom = none;
}

void CaptureModel::process (const float* in, float* out, int n) noexcept
{
    if (isEmpty())
    {
        std::fill (out, out + n, 0.0f);
        return;
    }
    if (! bridged)
    {
        for (int i = 0; i < n; ++i)
            modelIn[(size_t) i] = in[i] * inputGain;
        runNetworks (modelIn.data(), out, n);
        for (int i = 0; i < n; ++i)
            out[i] *= outputGain;
        return;
    }
    const int count = bridge.convertIn (in, n, modelIn.data());
    for (int i = 0; i < count; ++i)
        modelIn[(size_t) i] *= inputGain;
    runNetworks (modelIn.data(), modelOut.data(), count);
    for (int i = 0; i < count; ++i)
        modelOut[(size_t) i] *= outputGain;
    bridge.convertOut (modelOut.data(), count, out, n);
}

} // namespace vrig
