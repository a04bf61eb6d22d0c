#pragma once
// Reading an impulse-response file into a mono block at the file's own rate.
// Runs on the caller's thread; touches no processor state.
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

namespace vrig
{

// At most this much of a file is read, whatever its length.
constexpr double maximumImpulseFileSeconds = 2.0;

// Files outside these limits are refused: the rate bounds the resampling
// cost, the channel count and sample width bound what a read allocates.
constexpr double maximumImpulseFileRate = 384000.0;
constexpr double minimumImpulseFileRate = 1000.0;
constexpr int maximumImpulseFileChannels = 64;

// A file whose data ends before its header says (a recording whose length
// was never finalised) still loads, cut to what it holds, when it holds
// every frame the cabinet's kernel is built from: the half second the
// conditioning keeps, plus the resampler's reach beyond it. The reach is
// widest at the lowest engine rate; 8 kHz is the renderer's lowest input
// rate and below any host's, so every faster engine needs no more.
constexpr double keptImpulseSeconds = 0.5;
constexpr double lowestEngineRate = 8000.0;

// Those frames, counted at the file's own rate.
juce::int64 impulseFramesKept (double fileRate);

struct ImpulseFileAudio
{
    std::vector<float> samples; // mean of all channels
    double sampleRate = 0.0;
};

// Returns "" on success, else the message shown to the user. The first
// registered format that claims the file's extension and opens it wins.
juce::String readImpulseFile (juce::AudioFormatManager&, const juce::File&, ImpulseFileAudio&);

// "my.cab.wav" -> "my.cab"; a name whose only dot leads keeps its whole name.
juce::String impulseDisplayName (const juce::File&);

} // namespace vrig
