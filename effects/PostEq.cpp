#include "effects/PostEq.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr float defaultFreq[PostEq::numBands] = { 100.0f, 400.0f, 1500.0f, 3500.0f, 9000.0f };
constexpr float defaultQ[PostEq::numBands] = { 0.7f, 1.0f, 1.0f, 1.0f, 0.7f };

void runBand (Biquad& section, float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = (float) section.process ((double) samples[i]);
}
} // namespace

void PostEq::prepare (double fs) noexcept
{
    sampleRate = fs;
    // Bands at their defaults are flat and skipped, so only band 1 is forced
    // to design on the next update.
    for (int b = 0; b < numBands; ++b)
    {
        designedFreq[b] = defaultFreq[b];
        designedGain[b] = 0.0f;
        designedQ[b] = defaultQ[b];
    }
    designedFreq[0] = -1.0f;
    reset();
}

void PostEq::update (const EngineSettings& s) noexcept
{
    on = s.eqOn;
    for (int b = 0; b < numBands; ++b)
    {
        freq[b] = s.eqFreq[b];
        gain[b] = s.eqGain[b];
        q[b] = s.eqQ[b];
        // Exact comparison; a NaN never equals anything and so redesigns.
        const bool same = freq[b] == designedFreq[b] && gain[b] == designedGain[b] && q[b] == designedQ[b];
        if (! same)
            for (auto& channel : bands)
                designEqBand (channel[b], sampleRate, b, freq[b], gain[b], q[b]);
        designedFreq[b] = freq[b];
        designedGain[b] = gain[b];
        designedQ[b] = q[b];
    }
}

void PostEq::reset() noexcept
{
    for (auto& channel : bands)
        for (auto& section : channel)
            section.reset();
}

void PostEq::process (float* left, float* right, int count) noexcept
{
    if (! on)
        return;
    for (int b = 0; b < numBands; ++b)
    {
        // A flat band keeps its states frozen and costs nothing.
        if (std::fabs (gain[b]) < 0.01f)
            continue;
        runBand (bands[0][b], left, count);
        runBand (bands[1][b], right, count);
    }
}

} // namespace vrig
