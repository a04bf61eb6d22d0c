// Impulse files into the microphone slots: what a load stores, what it
// switches, and that every kind of bad file is refused without a trace.
#include "AllocationGuard.h"
#include "ImpulseTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vrig;
using namespace vrig::testing;

namespace
{
std::vector<float> ramp (int n, float scale = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = scale * std::sin (0.01f * (float) i) * std::exp (-0.001f * (float) i);
    return x;
}
} // namespace

TEST (ImpulseLoading, ChannelsAreAveragedAndTheNameLosesOnlyTheLastExtension)
{
    ScratchFolder dir;
    juce::AudioBuffer<float> stereo (2, 300);
    for (int i = 0; i < 300; ++i)
    {
        stereo.setSample (0, i, 0.9f * std::sin (0.1f * (float) i));
        stereo.setSample (1, i, 0.3f * std::cos (0.07f * (float) i));
    }
    const auto file = writeAudioFile (dir / "my.cab.wav", stereo, 48000.0, 32);

    RigmontProcessor p;
    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    const auto slot = p.getCabinetImpulses().getSlot (0);
    EXPECT_EQ (slot.path, file.getFullPathName());
    EXPECT_EQ (slot.name, "my.cab");
    EXPECT_EQ (p.getImpulseName (0), "my.cab");
    EXPECT_EQ (p.getImpulsePath (0), file.getFullPathName());
    EXPECT_EQ (slot.sourceRate, 48000.0);
    ASSERT_EQ (slot.samples.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_FLOAT_EQ (slot.samples[(size_t) i], 0.5f * (stereo.getSample (0, i) + stereo.getSample (1, i))) << i;
}

TEST (ImpulseLoading, AtMostTwoSecondsAreRead)
{
    ScratchFolder dir;
    juce::AudioBuffer<float> longFile (2, 5 * 44100);
    longFile.clear();
    longFile.setSample (0, 0, 1.0f);
    RigmontProcessor p;
    ASSERT_EQ (p.loadImpulseFile (1, writeAudioFile (dir / "long.wav", longFile, 44100.0, 16)), "");
    const auto slot = p.getCabinetImpulses().getSlot (1);
    EXPECT_EQ (slot.samples.size(), 88200u);
    EXPECT_EQ (slot.sourceRate, 44100.0);
}

TEST (ImpulseLoading, EveryUsualFormatGivesTheSameSamples)
{
    // 16-bit in every container, so all must decode to identical values;
    // the compressed readers reach the end of their stream on the way.
    ScratchFolder dir;
    const auto x = ramp (5000);
    RigmontProcessor p;
    std::vector<float> reference;
    for (const char* name : { "ir.wav", "ir.aiff", "ir.flac" })
    {
        ASSERT_EQ (p.loadImpulseFile (0, writeMono (dir / name, x, 48000.0, 16)), "") << name;
        const auto samples = p.getCabinetImpulses().getSlot (0).samples;
        ASSERT_EQ (samples.size(), x.size()) << name;
        if (reference.empty())
            reference = samples;
        EXPECT_EQ (samples, reference) << name;
        EXPECT_NEAR (samples[1000], x[1000], 1e-4f) << name;
    }
}

TEST (ImpulseLoading, LoadSwitchesTheSourceAndSlotOneSwitchesMicBOn)
{
    ScratchFolder dir;
    const auto file = writeMono (dir / "a.wav", ramp (200), 48000.0);
    RigmontProcessor p;

    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    EXPECT_EQ (parameterValue (p, "micASource"), 1.0f);
    EXPECT_EQ (parameterValue (p, "micBSource"), 0.0f);
    EXPECT_EQ (parameterValue (p, "micBOn"), 0.0f);

    ASSERT_EQ (p.loadImpulseFile (1, file), "");
    EXPECT_EQ (parameterValue (p, "micBSource"), 1.0f);
    EXPECT_EQ (parameterValue (p, "micBOn"), 1.0f);

    // Every load is a new identity, even of the same file.
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 1);
    EXPECT_EQ (p.getCabinetImpulses().getSlot (1).loadId, 2);
    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 3);

    p.clearImpulseSlot (1);
    const auto cleared = p.getCabinetImpulses().getSlot (1);
    EXPECT_TRUE (cleared.path.isEmpty() && cleared.name.isEmpty() && cleared.samples.empty());
    EXPECT_EQ (cleared.sourceRate, 0.0);
    EXPECT_EQ (cleared.loadId, 0);
    EXPECT_EQ (parameterValue (p, "micBSource"), 0.0f);
    EXPECT_EQ (parameterValue (p, "micBOn"), 1.0f); // clearing leaves mic B as it was
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 3);

    // Emptying a slot (a restored state whose file has gone) touches no parameter.
    p.getCabinetImpulses().emptySlot (0);
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
    EXPECT_EQ (parameterValue (p, "micASource"), 1.0f);
}

TEST (ImpulseLoading, BadFilesAreRefusedAndChangeNothing)
{
    ScratchFolder dir;
    const auto good = writeMono (dir / "good.wav", ramp (400), 48000.0, 16);

    // A valid file cut off in the middle of its samples.
    const auto cut = dir / "cut.wav";
    {
        juce::MemoryBlock bytes;
        writeMono (dir / "whole.wav", ramp (4000), 48000.0, 16).loadFileAsData (bytes);
        cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }
    const auto folderNamedLikeAudio = dir / "folder.wav";
    folderNamedLikeAudio.createDirectory();
    const auto text = dir / "notes.wav";
    text.replaceWithText ("RIFF? no, just some notes about tone");

    auto withNaN = ramp (100);
    withNaN[50] = std::numeric_limits<float>::quiet_NaN();
    auto withInfinity = ramp (100);
    withInfinity[10] = std::numeric_limits<float>::infinity();

    auto hugeClaim = RawWav::pcm16 (0);
    hugeClaim.bits = 8;
    hugeClaim.data.assign (100, 0x90);
    hugeClaim.claimedDataBytes = 0x80000000LL; // 2^31 one-byte frames
    auto zeroRate = RawWav::pcm16 (100);
    zeroRate.sampleRate = 0;
    auto tenMegahertz = RawWav::pcm16 (100);
    tenMegahertz.sampleRate = 10000000;
    auto manyChannels = RawWav::pcm16 (0);
    manyChannels.channels = 300;
    manyChannels.claimedDataBytes = 300 * 2 * 10;
    auto allChannels = manyChannels; // the reader sees 2^32 - 1 channels
    allChannels.channels = 65535;
    allChannels.claimedDataBytes = 0xfffffff0LL;

    struct Case
    {
        int slot;
        juce::File file;
        juce::String message;
    };
    const Case cases[] = {
        { 2, good, "Invalid slot" },
        { -1, good, "Invalid slot" },
        { 1, dir / "missing.wav", "Could not read missing.wav" },
        { 1, folderNamedLikeAudio, "Could not read folder.wav" },
        { 1, text, "Could not read notes.wav" },
        { 1, cut, "Could not read cut.wav" },
        { 1, RawWav::pcm16 (0).writeTo (dir / "empty.wav"), "empty.wav is empty" },
        { 1, RawWav::floats (withNaN).writeTo (dir / "nan.wav"), "Could not read nan.wav" },
        { 1, RawWav::floats (withInfinity).writeTo (dir / "inf.wav"), "Could not read inf.wav" },
        { 1, hugeClaim.writeTo (dir / "huge.wav"), "Could not read huge.wav" },
        { 1, zeroRate.writeTo (dir / "zero.wav"), "Could not read zero.wav" },
        { 1, tenMegahertz.writeTo (dir / "fast.wav"), "Could not read fast.wav" },
        { 1, manyChannels.writeTo (dir / "wide.wav"), "Could not read wide.wav" },
        { 1, allChannels.writeTo (dir / "widest.wav"), "Could not read widest.wav" },
    };

    RigmontProcessor p;
    ASSERT_EQ (p.loadImpulseFile (1, good), "");
    setParameter (p, "micBOn", 0.0f);
    setParameter (p, "micBSource", 0.0f);
    const auto before = p.getCabinetImpulses().getSlot (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        AllocationGuard guard;
        EXPECT_EQ (p.loadImpulseFile (c.slot, c.file), c.message);
        // Whatever a header claims, no more than two seconds are allocated.
        EXPECT_LT (guard.largestRequest(), (size_t) (2 * 48000 * sizeof (float) * 2));

        const auto after = p.getCabinetImpulses().getSlot (1);
        EXPECT_EQ (after.path, before.path);
        EXPECT_EQ (after.loadId, before.loadId);
        EXPECT_EQ (after.samples, before.samples);
        EXPECT_EQ (parameterValue (p, "micBOn"), 0.0f);
        EXPECT_EQ (parameterValue (p, "micBSource"), 0.0f);
        EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
    }
}
