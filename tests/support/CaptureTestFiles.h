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

// A one-tap Linear, out = gain * in.
inline NeuralBlueprint scalingBlueprint (float gain, double rate = 48000.0)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::linear;
    blueprint.linearReceptiveField = 1;
    blueprint.weights = { gain };
    blueprint.sampleRate = rate;
    return blueprint;
}

// A one-tap Linear capture: with a huge gain it goes wild as soon as it plays.
inline juce::File writeScalingCapture (const juce::File& file, float gain, double rate = 48000.0)
{
    file.replaceWithText (captureJson (scalingBlueprint (gain, rate)));
    return file;
}

// A capture in two sizes: `small` below the size value 0.5, `full` from
// there to the full size.
inline juce::File writeTwoSizeCapture (const juce::File& file, const NeuralBlueprint& small,
                                       const NeuralBlueprint& full)
{
    NeuralBlueprint blueprint;
    blueprint.architecture = NeuralArchitecture::container;
    blueprint.sampleRate = full.sampleRate;
    blueprint.submodels = { { 0.5, small }, { 1.0, full } };
    file.replaceWithText (captureJson (blueprint));
    return file;
}

} // namespace vrig::test
