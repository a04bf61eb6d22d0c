#pragma once
// Short polynomial stand-ins for the library's log2, exp2 and tanh where a
// stage calls them every sample. Each is good to a few float rounding steps
// over the range given, branch-free and plain C++, so that a loop over a
// chunk vectorises on any compiler and instruction set.
#include <cstdint>
#include <cstring>

namespace vrig
{

inline uint32_t floatBits (float x) noexcept
{
    uint32_t b;
    std::memcpy (&b, &x, sizeof (b));
    return b;
}

inline float bitsToFloat (uint32_t b) noexcept
{
    float x;
    std::memcpy (&x, &b, sizeof (x));
    return x;
}

// log2 of a positive, normal, finite x, within 1.5e-7 absolute or half a
// rounding step of the result; any other x gives some finite value. The exponent
// is read from the bits; the mantissa, moved to [sqrt 0.5, sqrt 2), goes
// through the atanh series of its log, which converges fast there.
inline float fastLog2 (float x) noexcept
{
    const uint32_t bits = floatBits (x);
    // Subtracting the bits of sqrt 0.5 splits x into 2^e times m in [sqrt 0.5, sqrt 2).
    const uint32_t offset = bits - 0x3f3504f3u;
    const int32_t e = (int32_t) offset >> 23;
    const float m = bitsToFloat ((offset & 0x007fffffu) + 0x3f3504f3u);
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    // 2 / ln 2 times t (1 + t^2/3 + t^4/5 + t^6/7 + t^8/9); |t| < 0.172.
    const float series = 1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f))));
    return (float) e + 2.8853900817779268f * t * series;
}

// 2^x within 2e-7 relative for x in [-126, 127]; x is clamped to that
// range, so the result never becomes denormal or infinite.
inline float fastExp2 (float x) noexcept
{
    // Written so that a NaN comes out as the low end.
    const float low = x > -126.0f ? x : -126.0f;
    const float clamped = low < 127.0f ? low : 127.0f;
    // The sum is at least 0.5, so the conversion's truncation rounds to the nearest whole n.
    const int32_t n = (int32_t) (clamped + 126.5f) - 126;
    const float f = clamped - (float) n;
    // Taylor series of 2^f = e^(f ln 2) to the 7th power; |f| <= 0.5.
    const float u = f * 0.6931471805599453f;
    float p = 1.0f / 5040.0f;
    p = p * u + 1.0f / 720.0f;
    p = p * u + 1.0f / 120.0f;
    p = p * u + 1.0f / 24.0f;
    p = p * u + 1.0f / 6.0f;
    p = p * u + 1.0f / 2.0f;
    p = p * u + 1.0f;
    p = p * u + 1.0f;
    return p * bitsToFloat ((uint32_t) (n + 127) << 23);
}

// tanh within 4.5e-7 absolute (2e-7 for |x| <= 1, 3e-7 relative near 0),
// exactly +-1 beyond |x| = 7.905 as the float tanh saturates: a 13th over 6th
// order rational function of the clamped input. A NaN gives -1.
inline float fastTanh (float x) noexcept
{
    const float c = 7.90531110763549805f;
    const float low = x > -c ? x : -c;
    const float clamped = low < c ? low : c;
    const float x2 = clamped * clamped;
    float p = x2 * -2.76076847742355e-16f + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    float q = x2 * 1.19825839466702e-06f + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return clamped * p / q;
}

} // namespace vrig
