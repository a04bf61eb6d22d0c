#pragma once
// Reading a neural capture file (.nam, see neural/CaptureFormat.h) into a
// checked blueprint for the networks. Runs on the caller's thread and
// touches no processor state; every damaged or unsupported file is refused
// with a message before anything large is allocated for it.
#include "neural/NeuralBlueprint.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace vrig
{

// Files above this size are refused unread: the trainer's largest capture is
// under a megabyte.
constexpr juce::int64 maximumCaptureFileBytes = 64 * 1024 * 1024;

struct CaptureMetadata
{
    juce::String name, modeledBy, gearMake, gearModel, gearType, toneType;
    std::optional<double> loudness;       // dB, the output's RMS for the trainer's standard input
    std::optional<double> inputLevelDbu;  // the gear's input level of a 0 dBFS sine
    std::optional<double> outputLevelDbu; // the level that gave 0 dBFS at the recording input
};

struct CaptureFile
{
    juce::String version;
    NeuralBlueprint blueprint;
    CaptureMetadata metadata;
};

// Returns "" on success, else the message shown to the user.
juce::String readCaptureFile (const juce::File&, CaptureFile&);
// The same for text already read; fileName names the file in messages.
juce::String parseCaptureText (const std::string& text, const juce::String& fileName, CaptureFile&);
juce::String parseCaptureText (const juce::String& text, const juce::String& fileName, CaptureFile&);

// "Crunch.nam" -> "Crunch", as the impulse files are named.
juce::String captureDisplayName (const juce::File&);

// One line describing the capture for the editor: its size and rate, e.g.
// "WaveNet standard, 48 kHz".
juce::String describeCapture (const CaptureFile&);
// The same for a capture in several sizes playing at `size` (0..1): what
// plays there in place of the number of sizes, e.g. "WaveNet A2, 48 kHz,
// submodel 1 of 2".
juce::String describeCapture (const CaptureFile&, double size);

} // namespace vrig
