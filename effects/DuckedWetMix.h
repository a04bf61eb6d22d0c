#pragma once
// The last step of the delay and the reverb: the wet pair is ducked by the
// level of the dry input, narrowed by the width and added to the dry pair.
#include "engine/Denormals.h"
#include "engine/Filters.h"
#include "engine/Levels.h"

#include <cmath>

namespace vrig
{

class DuckedWetMix
{
public:
    // Attack and release of the ducking envelope in seconds.
    void prepare (double sampleRate, double attackSeconds, double releaseSeconds) noexcept
    {
        attack = (float) smoothingCoefficient (attackSeconds, sampleRate);
        release = (float) smoothingCoefficient (releaseSeconds, sampleRate);
    }

    void reset() noexcept { envelope = 0.0f; }

    // Per block: width and mix 0..1, duck 0..1 (a full duck lowers the wet
    // signal by a factor of 13 at a full-scale input).
    void setAmounts (float widthAmount, float mixAmount, float duck) noexcept
    {
        width = clamp01 (widthAmount);
        mix = clamp01 (mixAmount);
        duckAmount = 12.0f * duck;
    }

    // One sample: dry in, dry plus wet out.
    inline void add (float& left, float& right, float wetLeft, float wetRight) noexcept
    {
        const float xL = left, xR = right;
        followEnvelope (envelope, std::fabs (0.5f * (xL + xR)), attack, release);
        const float mid = 0.5f * (wetLeft + wetRight);
        const float side = 0.5f * (wetLeft - wetRight) * width;
        const float gain = mix / (1.0f + duckAmount * envelope);
        left = xL + (mid + side) * gain;
        right = xR + (mid - side) * gain;
    }

    // add over a span. The envelope stays in a local: as a member it could
    // alias the samples, and would go through memory on every sample.
    void addSpan (float* left, float* right, const float* wetLeft, const float* wetRight, int count) noexcept
    {
        DuckedWetMix local = *this;
        for (int i = 0; i < count; ++i)
            local.add (left[i], right[i], wetLeft[i], wetRight[i]);
        envelope = local.envelope;
    }

    // Once per block: a silent input lets the envelope decay for ever.
    void flushEnvelope() noexcept { envelope = flushTiny (envelope); }

private:
    float envelope = 0.0f, attack = 0.0f, release = 0.0f;
    float width = 0.0f, mix = 0.0f, duckAmount = 0.0f;
};

} // namespace vrig
