#pragma once
// Test signals shared by the stage tests: reproducible sines and noise,
// and the measurements taken on them.
#include "engine/Xorshift.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <vector>

namespace vrig::test
{

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.283185307179586;

inline std::vector<float> sine (double frequency, double sampleRate, int count, float amplitude)
{
    std::vector<float> out ((size_t) count);
    for (int i = 0; i < count; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (twoPi * frequency * i / sampleRate);
    return out;
}

inline std::vector<float> noise (int count, float amplitude, uint32_t seed = 7)
{
    Xorshift32 rng (seed);
    std::vector<float> out ((size_t) count);
    for (auto& x : out)
        x = amplitude * (2.0f * rng.nextUniform() - 1.0f);
    return out;
}

inline double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        e += (double) x[i] * x[i];
    return e;
}

// RMS of the difference over the RMS of the reference.
inline double relativeRms (const std::vector<float>& x, const std::vector<float>& reference)
{
    double error = 0.0, level = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        error += ((double) x[i] - reference[i]) * ((double) x[i] - reference[i]);
        level += (double) reference[i] * reference[i];
    }
    return std::sqrt (error / level);
}

// Steady-state gain in dB of an in-place processor at one frequency: runs a
// long sine through it and compares the RMS of the last quarter.
inline double steadyGainDb (const std::function<void (float*, int)>& process, double frequency, double sampleRate)
{
    const int count = (int) sampleRate;
    auto x = sine (frequency, sampleRate, count, 0.01f);
    auto y = x;
    for (int start = 0; start < count; start += 256)
        process (y.data() + start, std::min (256, count - start));
    double in = 0.0, out = 0.0;
    for (int i = count * 3 / 4; i < count; ++i)
    {
        in += (double) x[(size_t) i] * x[(size_t) i];
        out += (double) y[(size_t) i] * y[(size_t) i];
    }
    return 10.0 * std::log10 (out / in);
}

} // namespace vrig::test
