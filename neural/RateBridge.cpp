/*
 * Resamples a stream to the model's rate and back with windowed sinc kernels. Each direction
 * writes into a power-of-two ring and reads it at positions computed from running sample counts.
 * convertIn emits only samples whose kernel is fully covered by input, so its count varies from
 * block to block; convertOut hides this behind the fixed latency. prepare comes first, then the
 * two calls in pairs, so that the counts stay in step.
 */
#include "neural/RateBridge.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr int zeroCrossings = 24;
constexpr int phases = 256;
constexpr double pi = 3.14159265358979323846;

// A lower cut-off stretches the sinc, so the same zero crossings span more input samples: 96 to 48
// kHz gives 24 / 0.485, rounded up to 50, while 48 to 96 kHz gives 25.
int halfWidthFor (double inRate, double outRate) noexcept
{
    const double cutoff = 0.97 * std::min (1.0, outRate / inRate);
    return (int) std::ceil (zeroCrossings / cutoff);
}

// Doubles from 16 until the samples fit (600 gives 1024), so that a bitwise and with size - 1 can
// wrap an index.
int ringSizeFor (double samples)
{
    int size = 16;
    while (size < samples)
        size *= 2;
    return size;
}
} // namespace

void RateBridge::Kernel::design (double inRate, double outRate)
{
    step = inRate / outRate;
    cutoff = (float) (0.97 * std::min (1.0, outRate / inRate));
    halfWidth = halfWidthFor (inRate, outRate);
    // The entries from halfWidth + 1 on stay zero; they let at() read entry i + 1 without a bounds
    // check.
    table.assign ((size_t) (halfWidth + 2) * phases + 1, 0.0f);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const double u = (double) i / phases;
        if (u >= halfWidth + 1)
            continue;
        const double x = pi * cutoff * u;
        const double sinc = std::abs (x) < 1e-9 ? 1.0 : std::sin (x) / x;
        const double window = 0.5 + 0.5 * std::cos (pi * u / (halfWidth + 1));
        // Scaling by the cut-off keeps the gain at low frequencies close to one.
        table[i] = (float) (cutoff * sinc * window);
    }
}

float RateBridge::Kernel::at (double u) const noexcept
{
    const double position = std::abs (u) * phases;
    const int i = (int) position;
    const float frac = (float) (position - i);
    return table[(size_t) i] + frac * (table[(size_t) i + 1] - table[(size_t) i]);
}

int RateBridge::latencyFor (double hostRate, double modelRate) noexcept
{
    if (std::abs (hostRate - modelRate) < 0.5 || hostRate <= 0.0 || modelRate <= 0.0)
        return 0;
    // A host sample n leaves as the model's output for host time n - latency;
    // it needs the model's samples up to its kernel's reach, and those need
    // the host's samples up to theirs.
    const int reachIn = halfWidthFor (hostRate, modelRate);
    // Counted in model samples, so the return converts it to host samples. For a 96 kHz host and a
    // 48 kHz model: 50 + 26 * 2 + 1 = 103.
    const int reachOut = halfWidthFor (modelRate, hostRate);
    return (int) std::ceil (reachIn + (reachOut + 1) * hostRate / modelRate) + 1;
}

void RateBridge::prepare (double hostRate, double modelRate, int maxHostBlock)
{
    toModel.design (hostRate, modelRate);
    toHost.design (modelRate, hostRate);
    latency = latencyFor (hostRate, modelRate);
    const double ratio = modelRate / hostRate;
    modelBlockCapacity = (int) std::ceil (maxHostBlock * ratio) + 2;
    hostRing.assign ((size_t) ringSizeFor (maxHostBlock + 2.0 * toModel.halfWidth + 8), 0.0f);
    // Has to hold the delay and one block at the model's rate, plus the kernel's reach on both
    // sides, or samples would be overwritten before convertOut reads them.
    modelRing.assign ((size_t) ringSizeFor ((latency + maxHostBlock) * ratio + 2.0 * toHost.halfWidth + 8), 0.0f);
    hostMask = (int) hostRing.size() - 1;
    modelMask = (int) modelRing.size() - 1;
    reset();
}

void RateBridge::reset() noexcept
{
    std::fill (hostRing.begin(), hostRing.end(), 0.0f);
    std::fill (modelRing.begin(), modelRing.end(), 0.0f);
    hostCount = modelCount = nextModel = nextHost = 0;
}

float RateBridge::interpolate (const Kernel& k, const float* ring, int mask, double position) noexcept
{
    // Samples before the stream's start are silence: the ring holds zeros
    // there until it has wrapped once, and then such positions are long past.
    const double base = std::floor (position);
    const double frac = position - base;
    const int64_t centre = (int64_t) base;
    float sum = 0.0f;
    for (int j = -k.halfWidth + 1; j <= k.halfWidth; ++j)
    {
        const int64_t index = centre + j;
        if (index < 0)
            continue;
        sum += ring[index & mask] * k.at (frac - j);
    }
    return sum;
}

int RateBridge::convertIn (const float* hostIn, int n, float* modelIn) noexcept
{
    for (int i = 0; i < n; ++i)
        hostRing[(size_t) ((hostCount + i) & hostMask)] = hostIn[i];
    hostCount += n;

    int produced = 0;
    while (produced < modelBlockCapacity)
    {
        const double position = (double) nextModel * toModel.step;
        // The kernel's newest input must have arrived. From a reset, 64 samples at 44.1 kHz with a
        // half width of 25 give 43 samples at 48 kHz; the rest wait for the next block.
        if ((int64_t) std::floor (position) + toModel.halfWidth >= hostCount)
            break;
        modelIn[produced++] = interpolate (toModel, hostRing.data(), hostMask, position);
        ++nextModel;
    }
    return produced;
}

void RateBridge::convertOut (const float* modelOut, int count, float* hostOut, int n) noexcept
{
    for (int i = 0; i < count; ++i)
        modelRing[(size_t) ((modelCount + i) & modelMask)] = modelOut[i];
    modelCount += count;

    for (int i = 0; i < n; ++i, ++nextHost)
    {
        // The first latency outputs after a reset are silence. nextHost advances even when count
        // is 0, so the call is needed for each host block.
        const int64_t delayed = nextHost - latency;
        hostOut[i] =
            delayed < 0 ? 0.0f : interpolate (toHost, modelRing.data(), modelMask, (double) delayed * toHost.step);
    }
}

} // namespace vrig
