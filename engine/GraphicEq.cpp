#include "engine/GraphicEq.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vrig
{

void GraphicEq::prepare (double fs) noexcept
{
    sampleRate = fs;
    // Far from any real gain, so the first update designs every band.
    std::fill (std::begin (designedGains), std::end (designedGains), -100.0f);
    reset();
}

void GraphicEq::update (const float (&gainsDb)[numBands]) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        gains[b] = gainsDb[b];
        if (std::fabs (gains[b] - designedGains[b]) > 0.001f)
        {
            designPeak (bands[b], sampleRate, centres[b], bandQ, gains[b]);
            designedGains[b] = gains[b];
        }
    }
}

void GraphicEq::reset() noexcept
{
    for (auto& b : bands)
        b.reset();
}

void GraphicEq::process (float* samples, int count) noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        // A flat band keeps its state frozen and costs nothing.
        if (std::fabs (gains[b]) < 0.01f)
            continue;
        Biquad& section = bands[b];
        for (int i = 0; i < count; ++i)
            samples[i] = (float) section.process ((double) samples[i]);
    }
}

} // namespace vrig
