#pragma once
// Keeps samples that are no signal out of the rig, and a rig that blew up
// out of the host's mix. A NaN or an infinity at the input would stay in
// every recursive stage's state for good, and a magnitude far beyond any
// real signal would take the envelopes and the limiter seconds to forget.
// Samples within the limit pass bit for bit, so sound input renders
// exactly as it would without the guard.

namespace vrig
{

// 60 dB over full scale: no instrument, interface or plug-in before this one
// gets near it.
constexpr float inputMagnitudeLimit = 1000.0f;

// NaN and infinities become 0; other magnitudes are limited to
// inputMagnitudeLimit.
float guardedSample (float x) noexcept;

// mono[i] = the guarded left[i], or, with a right channel, the mean of the
// guarded left[i] and right[i]. One pass, four samples at a time.
void guardedMonoInput (const float* left, const float* right, float* mono, int n) noexcept;

// True when every sample of a and b is finite.
bool allFinite (const float* a, const float* b, int n) noexcept;

// How many samples are NaN or infinite.
int countNonFinite (const float* samples, int n) noexcept;

} // namespace vrig
