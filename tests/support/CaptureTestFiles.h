#pragma once
// Capture files for the processor and editor tests, laid out as the public
// trainer writes them.
#include "neural/TrainerLayouts.h"
#include "support/CaptureFileWriter.h"

#include <juce_core/juce_core.h>

namespace vrig::test
{

// A nano WaveNet with random weights, trained at the given rate.
inline juce::File writeCapture (const juce::File& file, double rate = 48000.0, const std::string& metadata = {})
{
    auto blueprint = trainerWaveNet (TrainerSize::nano);
    blueprint.sampleRate = rate;
    fillRandomWeights (blueprint, 21);
    file.replaceWithText (captureJson (blueprint, metadata));
    return file;
}

// A one-tap Linear capture, out = gain * in: with a huge gain it goes wild
// as soon as it plays.
inline juce::File writeScalingCapture (const juce::File& file, float gain, double rate = 48000.0)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::linear;
    blueprint.linearReceptiveField = 1;
    blueprint.weights = { gain };
    blueprint.sampleRate = rate;
    file.replaceWithText (captureJson (blueprint));
    return file;
}

} // namespace vrig::test
