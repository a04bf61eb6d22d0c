#pragma once
// Band-limited resampling of a loaded impulse to the engine rate.
// Background thread only.
#include <vector>

namespace vrig
{

// Hann-windowed sinc interpolation with its cut-off at 0.97 of the lower
// Nyquist frequency. The result is divided by the rate ratio so that the
// impulse's frequency response keeps its level. Rates within 0.5 Hz, an
// empty input or a rate that is not positive return a copy.
std::vector<float> resampleImpulse (const std::vector<float>& x, double sourceRate, double targetRate);

// How many source samples either side of its position an output sample of
// resampleImpulse reads (for rates that are resampled at all).
int resampleHalfWidth (double sourceRate, double targetRate);

} // namespace vrig
