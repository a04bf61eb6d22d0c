// This build's renderer against renders made by another build of it: the
// Windows build under Wine against the Linux renderer. A folder named by
// RIGMONT_LINUX_RENDERS holds the other build's files and renders.txt, one
// "FILE<TAB>ARGUMENTS" line each (scripts/windows/render-references.sh
// writes them); every file is rendered again here with the same arguments.
#include <juce_audio_formats/juce_audio_formats.h>

#include "support/RenderFolderTest.h"
#include "support/RenderProgram.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The difference's RMS over the reference's, over all channels.
double relativeRmsDifference (const juce::AudioBuffer<float>& rendered, const juce::AudioBuffer<float>& reference)
{
    double difference = 0.0, energy = 0.0;
    for (int c = 0; c < reference.getNumChannels(); ++c)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double r = reference.getSample (c, i);
            const double d = rendered.getSample (c, i) - r;
            difference += d * d;
            energy += r * r;
        }
    return energy > 0.0 ? std::sqrt (difference / energy) : std::sqrt (difference);
}

class RenderReference : public vrig::test::RenderFolderTest
{
protected:
    void SetUp() override
    {
        const auto folderName = juce::SystemStats::getEnvironmentVariable ("RIGMONT_LINUX_RENDERS", {});
        if (folderName.isEmpty())
            GTEST_SKIP() << "set RIGMONT_LINUX_RENDERS to a folder of renders to compare with";
        references = juce::File (folderName);
    }

    juce::File references;
};
} // namespace

TEST_F (RenderReference, EveryRenderMatchesWithinAMillionthRelativeRms)
{
    juce::StringArray lines;
    references.getChildFile ("renders.txt").readLines (lines);
    lines.removeEmptyStrings();
    ASSERT_FALSE (lines.isEmpty()) << "no renders listed in " << references.getFullPathName();

    for (const auto& line : lines)
    {
        const auto name = line.upToFirstOccurrenceOf ("\t", false, false);
        auto args = juce::StringArray::fromTokens (line.fromFirstOccurrenceOf ("\t", false, false), " ", "");
        args.removeEmptyStrings();
        const auto out = file (name);
        args.add (out.getFullPathName());
        const auto run = vrig::test::runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;

        const auto reference = readWav (references.getChildFile (name));
        const auto rendered = readWav (out);
        ASSERT_GT (reference.getNumSamples(), 0) << name;
        ASSERT_EQ (rendered.getNumChannels(), reference.getNumChannels()) << name;
        ASSERT_EQ (rendered.getNumSamples(), reference.getNumSamples()) << name;
        EXPECT_LE (relativeRmsDifference (rendered, reference), 1.0e-6) << name << " (" << line << ")";
    }
}
