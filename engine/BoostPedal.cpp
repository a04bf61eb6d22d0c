#include "engine/BoostPedal.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

void BoostPedal::prepare (double fs) noexcept
{
    sampleRate = fs;
    gainSmoother.c = (float) smoothingCoefficient (0.03, fs);
    designedTight = -1.0f;
    designedTone = -1.0f;
    reset();
}

void BoostPedal::update (const EngineSettings& s) noexcept
{
    on = s.bstOn;
    gain = s.bstGain;
    tight = s.bstTight;
    tone = s.bstTone;

    if (std::fabs (tight - designedTight) > 0.5f)
    {
        designHighPass (tightHighPass, sampleRate, std::max (tight, 10.0f), 0.7);
        designedTight = tight;
    }
    if (std::fabs (tone - designedTone) > 0.001f)
    {
        // -8 dB to +8 dB above the corner, unity at low frequencies.
        const float shelfDb = (clamp01 (tone * 0.1f) - 0.5f) * 16.0f;
        designFirstOrderHighShelf (toneShelf, sampleRate, std::min (1500.0, 0.49 * sampleRate), shelfDb);
        designedTone = tone;
    }
}

void BoostPedal::reset() noexcept
{
    tightHighPass.reset();
    toneShelf.reset();
}

void BoostPedal::process (float* samples, int count) noexcept
{
    if (! on)
        return;

    // Local copies of the float states: the compiler cannot tell the members
    // from the samples, and would pass them through memory on every sample.
    const float target = dbToGain (gain);
    ParamSmoother smoother = gainSmoother;
    OnePole shelf = toneShelf;
    for (int i = 0; i < count; ++i)
    {
        const float g = smoother.step (target);
        const auto tightened = (float) tightHighPass.process ((double) samples[i]);
        samples[i] = shelf.process (tightened) * g;
    }
    gainSmoother = smoother;
    toneShelf = shelf;
}

} // namespace vrig
