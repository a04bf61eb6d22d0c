#pragma once
// Five fixed peaking bands in the amp's effects loop, host rate, mono.
// A band at 0 dB is skipped, so a flat EQ leaves the signal bit-exact.
#include "engine/Filters.h"

namespace vrig
{

class GraphicEq
{
public:
    static constexpr int numBands = 5;
    static constexpr double centres[numBands] = { 80.0, 240.0, 750.0, 2200.0, 6600.0 };
    static constexpr double bandQ = 1.1;

    void prepare (double sampleRate) noexcept;
    // Band gains in dB, every host block whether or not the EQ is on.
    void update (const float (&gainsDb)[numBands]) noexcept;
    void reset() noexcept;
    void process (float* samples, int count) noexcept;

private:
    double sampleRate = 48000.0;
    float gains[numBands] {};
    float designedGains[numBands] { -100.0f, -100.0f, -100.0f, -100.0f, -100.0f };
    Biquad bands[numBands];
};

} // namespace vrig
