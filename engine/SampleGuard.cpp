#include "engine/SampleGuard.h"

#include "engine/VectorLanes.h"

#include <cfloat>
#include <cmath>

namespace vrig
{
namespace
{
// The lane form of guardedSample: the limits first, then anything that is
// not finite (a NaN passes both limits, an infinity is caught by neither
// test) becomes 0.
inline Float4 guarded (Float4 x) noexcept
{
    const Float4 high = Float4 {} + inputMagnitudeLimit;
    const Float4 low = -high;
    const Float4 largest = Float4 {} + FLT_MAX;
    Float4 y = select (x > high, high, x);
    y = select (low > y, low, y);
    return select (largest >= absolute (x), y, Float4 {});
}
} // namespace

float guardedSample (float x) noexcept
{
    if (! (std::fabs (x) <= FLT_MAX))
        return 0.0f;
    return x > inputMagnitudeLimit ? inputMagnitudeLimit : (x < -inputMagnitudeLimit ? -inputMagnitudeLimit : x);
}

void guardedMonoInput (const float* left, const float* right, float* mono, int n) noexcept
{
    int i = 0;
    if (right == nullptr)
    {
        for (; i + 4 <= n; i += 4)
            storeFloat4 (mono + i, guarded (loadFloat4 (left + i)));
        for (; i < n; ++i)
            mono[i] = guardedSample (left[i]);
        return;
    }

    const Float4 half = Float4 {} + 0.5f;
    for (; i + 4 <= n; i += 4)
        storeFloat4 (mono + i, (guarded (loadFloat4 (left + i)) + guarded (loadFloat4 (right + i))) * half);
    for (; i < n; ++i)
        mono[i] = (guardedSample (left[i]) + guardedSample (right[i])) * 0.5f;
}

bool allFinite (const float* a, const float* b, int n) noexcept
{
    // x - x is 0 for every finite x and NaN for a NaN or an infinity; a NaN
    // in a sum stays there.
    Float4 lanes {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 x = loadFloat4 (a + i), y = loadFloat4 (b + i);
        lanes = lanes + (x - x) + (y - y);
    }
    float sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; i < n; ++i)
        sum += (a[i] - a[i]) + (b[i] - b[i]);
    return sum == 0.0f;
}

int countNonFinite (const float* samples, int n) noexcept
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += std::isfinite (samples[i]) ? 0 : 1;
    return count;
}

} // namespace vrig
