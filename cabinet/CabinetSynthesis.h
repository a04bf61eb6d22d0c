#pragma once
// Built-in cabinet impulses: the magnitude model made minimum phase by the
// real cepstrum, convolved with the placement pattern (direct sound, floor
// reflection, room reflections, diffuse tail). Background thread only.
#include "cabinet/CabinetResponse.h"
#include "engine/EngineSettings.h"

#include <vector>

namespace vrig
{

struct MicSettings
{
    int type = 0;          // row of micModels
    float position = 0.0f; // 0 centre of the dust cap .. 1 edge of the cone
    float distance = 2.0f; // cm
};

// Slot 0 is microphone A, slot 1 microphone B.
MicSettings micSettingsFor (const EngineSettings&, int slot) noexcept;

// Deterministic: the same inputs give bit-identical output. extraDelay is
// the later arrival of the direct sound in (fractional) samples.
std::vector<float> synthesizeCabinetImpulse (double sampleRate, int cabinetIndex, const MicSettings&,
                                             double extraDelay);

// The placement pattern in the time domain, n samples: direct sound, floor
// and room reflections, and the diffuse tail up to length, the room darker.
std::vector<double> placementPattern (double sampleRate, int cabinetIndex, const Placement&, double delay, int length,
                                      int n);

// out[i] = x[i] * scale for length samples, with a raised-cosine fade over
// the last tenth (at least 16 samples).
void fadeImpulseEnd (const double* x, double scale, float* out, int length) noexcept;

// Length of the synthesised impulse: grows with distance, plus the delay.
int synthesizedLength (double sampleRate, float distanceCm, double extraDelay) noexcept;

// Linear-interpolated tap of gain g at a fractional position; positions
// whose two samples do not both fit add nothing.
void addFractionalTap (double* buffer, int size, double position, double gain) noexcept;

// Arrival delays in samples for both microphones: when both are
// synthesised and mic B is on, the farther one hears the cabinet later by
// the path difference; otherwise both are 0.
struct ArrivalDelays
{
    double micA = 0.0, micB = 0.0;
};

double timeOfFlightSamples (float distanceCm, double sampleRate) noexcept;
ArrivalDelays computeArrivalDelays (double sampleRate, float micADistCm, float micBDistCm, bool micBOn,
                                    bool bothSynthesised) noexcept;

} // namespace vrig
