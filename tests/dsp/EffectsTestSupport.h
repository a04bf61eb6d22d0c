#pragma once
// Shared helpers for the stereo effect tests: run a stage over whole
// signals in host-sized blocks, and make reproducible test signals.
#include "engine/EngineSettings.h"
#include "engine/Xorshift.h"

#include <algorithm>
#include <vector>

namespace vrig::test
{

constexpr double testRate = 48000.0;
constexpr double pi = 3.14159265358979323846;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

template <typename Stage>
void runBlocks (Stage& stage, Stereo& s, int block = 128)
{
    for (size_t start = 0; start < s.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, s.size() - start);
        stage.process (s.left.data() + start, s.right.data() + start, n);
    }
}

template <typename Stage>
void prepareStage (Stage& stage, const EngineSettings& settings, double fs = testRate)
{
    stage.update (settings);
    stage.prepare (fs);
}

// Uniform noise in [-amplitude, amplitude), different on each side.
inline Stereo noise (size_t n, float amplitude, uint32_t seed = 1234)
{
    Xorshift32 random (seed);
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = amplitude * (2.0f * random.nextUniform() - 1.0f);
        s.right[i] = amplitude * (2.0f * random.nextUniform() - 1.0f);
    }
    return s;
}

inline double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        e += (double) x[i] * x[i];
    return e;
}

} // namespace vrig::test
