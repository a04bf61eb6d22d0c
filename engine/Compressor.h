#pragma once
// Feed-forward RMS compressor with an 8 dB soft knee. One sustain knob sets
// ratio, threshold and release together; make-up gain follows automatically
// and a blend mixes in the uncompressed signal. Runs at four times the host rate.
#include "engine/EngineSettings.h"

namespace vrig
{

class Compressor
{
public:
    void prepare (double sampleRate4x) noexcept;
    void update (const EngineSettings& s) noexcept;
    void reset() noexcept;
    void process (float* samples, int count) noexcept;

    // Largest gain reduction of the last block, in dB.
    float compReductionDb = 0.0f;

private:
    double sampleRate = 192000.0;
    bool on = false;
    float sustain = 5.0f, attack = 10.0f, level = 0.0f, blend = 1.0f;

    float envelopeDb = -100.0f;
    float meanSquare = 0.0f;
    float meanSquareCoef = 0.0f;
};

} // namespace vrig
