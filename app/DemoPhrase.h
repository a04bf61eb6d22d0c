#pragma once
// A synthetic DI guitar phrase, so the rig can be heard and measured with
// no recording at hand: strummed chords, palm-muted chugs and a lead line.
#include <vector>

namespace vrig
{

// Mono samples at sampleRate, peaking at -6 dBFS. Deterministic.
std::vector<float> makeDemoPhrase (double sampleRate, double seconds);

} // namespace vrig
