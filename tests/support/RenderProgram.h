#pragma once
// Runs the real rigmont-render, as a user would, and collects what it says.
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace vrig::test
{

struct RenderRun
{
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

// The renderer this build made, or an installed one when the package tests
// name it in RIGMONT_RENDER_PROGRAM.
inline juce::String renderProgram()
{
    const auto installed = juce::SystemStats::getEnvironmentVariable ("RIGMONT_RENDER_PROGRAM", {});
    return installed.isNotEmpty() ? installed : juce::String (RIGMONT_RENDER_PROGRAM);
}

// Quiet unless asked otherwise: the output is a pipe, not a terminal, so
// the progress bar must stay off either way.
inline RenderRun runRenderer (const juce::StringArray& args, bool quiet = true)
{
    juce::StringArray command { renderProgram() };
    if (quiet)
        command.add ("--quiet");
    command.addArray (args);
    juce::ChildProcess process;
    RenderRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// A mono sine at 0.4 of full scale, as a 24-bit WAV input for the renderer.
inline juce::File writeSineFile (const juce::File& file, double frequency, double rate, double seconds)
{
    juce::AudioBuffer<float> audio (1, (int) (seconds * rate));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.4f * (float) std::sin (6.283185307179586 * frequency * i / rate));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

// A rendered file's audio; empty when it cannot be read.
inline juce::AudioBuffer<float> readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

} // namespace vrig::test
