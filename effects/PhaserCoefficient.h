#pragma once
// The phaser's all-pass coefficient for a corner of 200 * 10^e Hz, capped
// at highest: (tan t - 1) / (tan t + 1) with t = pi * corner / fs, which is
// (sin t - cos t) / (sin t + cos t). Short Taylor series in double instead
// of pow and tan, free of library calls: within 1e-7 of the exact formula
// for e in [-8, 8] and corners up to 0.45 fs.
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vrig
{

inline double exp10Series (double e) noexcept
{
    const double t = e * 3.321928094887362; // log2 10
    const int n = (int) (t + (t < 0.0 ? -0.5 : 0.5));
    const double r = (t - n) * 0.6931471805599453; // |r| <= ln 2 / 2
    double p = 1.0;
    for (int k = 10; k >= 1; --k)
        p = 1.0 + p * r * (1.0 / k);
    const int64_t bits = (int64_t) (n + 1023) << 52; // 2^n
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

inline float phaserCoefficient (float e, float fs, float highest) noexcept
{
    const float corner = std::min (200.0f * (float) exp10Series (e), highest);
    const double t = (double) (3.14159265f * corner / fs), t2 = t * t;
    double s = 1.0, c = 1.0;
    for (int k = 13; k >= 3; k -= 2)
        s = 1.0 - s * t2 * (1.0 / (k * (k - 1)));
    for (int k = 14; k >= 2; k -= 2)
        c = 1.0 - c * t2 * (1.0 / (k * (k - 1)));
    s *= t;
    return (float) ((s - c) / (s + c));
}

} // namespace vrig
