#pragma once
// Shared treatment of every impulse, synthesised or loaded, before it
// becomes a kernel, and the 160-point analysis used both for the level
// normalisation and for the editor's response curve. Background thread only.
#include <array>
#include <vector>

namespace vrig
{

constexpr int responsePoints = 160;
using ResponseCurve = std::array<float, responsePoints>;

// Frequency of analysis point i: 20 Hz to 20 kHz, log-spaced.
float responseFrequency (int i) noexcept;

// Mean power in dB of a 1/12-octave band around each analysis frequency;
// -100 everywhere for an empty impulse.
ResponseCurve analyseResponse (const std::vector<float>& h, double sampleRate);

// Length limit, tail trim below -80 dB, 5 ms linear fade-out, and
// normalisation to unity average gain over 100 Hz..4 kHz. An empty or
// all-zero impulse comes back as it went in; one holding a NaN or an
// infinity comes back empty.
std::vector<float> conditionImpulse (std::vector<float> h, double sampleRate, double maximumSeconds = 0.5);

} // namespace vrig
