#pragma once
// Five-band parametric EQ on the stereo signal after the cabinet: a low
// shelf, three peaks and a high shelf, identical on both channels. Bands at
// 0 dB are skipped, so a flat EQ leaves the signal bit-exact.
#include "engine/EngineSettings.h"
#include "engine/Filters.h"

namespace vrig
{

class PostEq
{
public:
    static constexpr int numBands = 5;

    void prepare (double sampleRate) noexcept;
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int count) noexcept;

private:
    double sampleRate = 48000.0;
    bool on = false;
    float freq[numBands] {}, gain[numBands] {}, q[numBands] {};
    float designedFreq[numBands] {}, designedGain[numBands] {}, designedQ[numBands] {};
    Biquad bands[2][numBands];
};

} // namespace vrig
