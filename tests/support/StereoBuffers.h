#pragma once
// Stereo buffers for the stage tests: run a stage over whole signals in
// host-sized blocks, and fill both sides with reproducible noise.
#include "engine/EngineSettings.h"
#include "engine/Xorshift.h"
#include "support/TestSignals.h"

#include <algorithm>
#include <vector>

namespace vrig::test
{

constexpr double testRate = 48000.0;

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
inline Stereo stereoNoise (size_t n, float amplitude, uint32_t seed = 1234)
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

} // namespace vrig::test
