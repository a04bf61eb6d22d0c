#pragma once
// Stereo-linked peak limiter with instant attack: the gain drops on the
// very sample that would exceed the ceiling, so no look-ahead is needed.
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

struct OutputLimiter
{
    double sampleRate = 48000.0;
    float gain = 1.0f;
    float releaseCoef = 0.0f;
    float reductionDb = 0.0f;

    void prepare (double fs) noexcept
    {
        sampleRate = fs;
        releaseCoef = (float) std::exp (-1.0 / (0.12 * fs));
        reset();
    }

    void reset() noexcept
    {
        gain = 1.0f;
        reductionDb = 0.0f;
    }

    void process (float* left, float* right, int m, float ceilingDb, bool on) noexcept
    {
        if (! on)
        {
            reset();
            return;
        }

        const float c = dbToGain (ceilingDb);
        float g = gain, lowest = 1.0f;
        for (int i = 0; i < m; ++i)
        {
            const float p = std::max (std::fabs (left[i]), std::fabs (right[i]));
            const float target = p > c ? c / p : 1.0f;
            g = g > target ? target : (g - target) * releaseCoef + target;
            left[i] *= g;
            right[i] *= g;
            lowest = std::min (lowest, g);
        }
        gain = g;
        reductionDb = lowest <= 0.000001f ? 120.0f : -20.0f * std::log10 (lowest);
    }
};

} // namespace vrig
