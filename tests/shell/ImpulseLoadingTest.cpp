// Impulse files into the microphone slots: what a load stores, what it
// switches, and that every kind of bad file is refused without a trace.
#include "support/AllocationGuard.h"
#include "ImpulseTestFiles.h"
#include "shell/ImpulseFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vrig;
using namespace vrig::test;

namespace
{
// A decaying sine that starts at 0 and stays within scale. With 5000 samples the envelope ends
// near e^-5, about 0.007 of its start.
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
    // The channels differ in level and frequency, so a loader that took just one of them, or
    // summed without halving, would fail the comparison below.
    for (int i = 0; i < 300; ++i)
    {
        stereo.setSample (0, i, 0.9f * std::sin (0.1f * (float) i));
        stereo.setSample (1, i, 0.3f * std::cos (0.07f * (float) i));
    }
    // The name has two dots: only ".wav" may go, leaving "my.cab". 32 bits avoid 16-bit rounding
    // in the sample comparison.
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
    // Five seconds are 220500 frames, of which 2 * 44100 = 88200 may be kept.
    juce::AudioBuffer<float> longFile (2, 5 * 44100);
    longFile.clear();
    // One non-zero sample and then silence. The slot still has to hold the full two seconds, so
    // its length comes from the frames read and not from where the sound ends.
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
        // The WAV comes first and becomes the reference; the AIFF and FLAC are then held to it
        // exactly.
        if (reference.empty())
            reference = samples;
        EXPECT_EQ (samples, reference) << name;
        // Equality alone would also hold if all three were wrong in the same way, so one sample is
        // checked against the source. A 16-bit step is about 0.00003, so the tolerance covers
        // roughly three steps.
        EXPECT_NEAR (samples[1000], x[1000], 1e-4f) << name;
    }
}

TEST (ImpulseLoading, LoadSwitchesTheSourceAndSlotOneSwitchesMicBOn)
{
    ScratchFolder dir;
    const auto file = writeMono (dir / "a.wav", ramp (200), 48000.0);
    RigmontProcessor p;

    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    // Loading into slot 0 moves only mic A's source. Mic B's source and switch have to stay as
    // they were.
    EXPECT_EQ (valueOf (p, "micASource"), 1.0f);
    EXPECT_EQ (valueOf (p, "micBSource"), 0.0f);
    EXPECT_EQ (valueOf (p, "micBOn"), 0.0f);

    ASSERT_EQ (p.loadImpulseFile (1, file), "");
    EXPECT_EQ (valueOf (p, "micBSource"), 1.0f);
    // Slot 1 also turns mic B on, since a file loaded into a microphone that is off would not be
    // heard.
    EXPECT_EQ (valueOf (p, "micBOn"), 1.0f);

    // Every load is a new identity, even of the same file.
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 1);
    // Both slots draw from one counter: slot 0 gets 1, slot 1 gets 2, and the reload of slot 0
    // gets 3.
    EXPECT_EQ (p.getCabinetImpulses().getSlot (1).loadId, 2);
    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 3);

    p.clearImpulseSlot (1);
    const auto cleared = p.getCabinetImpulses().getSlot (1);
    EXPECT_TRUE (cleared.path.isEmpty() && cleared.name.isEmpty() && cleared.samples.empty());
    EXPECT_EQ (cleared.sourceRate, 0.0);
    // A loadId of 0 marks an empty slot; the first load is given 1, so the two cannot be confused.
    EXPECT_EQ (cleared.loadId, 0);
    EXPECT_EQ (valueOf (p, "micBSource"), 0.0f);
    EXPECT_EQ (valueOf (p, "micBOn"), 1.0f); // clearing leaves mic B as it was
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 3);

    // Emptying a slot (a restored state whose file has gone) touches no parameter.
    p.getCabinetImpulses().emptySlot (0);
    // Unlike clearImpulseSlot, which sets the source back to built-in, this leaves micASource at 1
    // with nothing loaded.
    EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
    EXPECT_EQ (valueOf (p, "micASource"), 1.0f);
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
        // Half of the bytes leave fewer than 2000 of the 4000 frames the header still claims. 4000
        // frames are less than the part a kernel needs at 48 kHz, so all of them are required and
        // the file is refused.
        cut.replaceWithData (bytes.getData(), bytes.getSize() / 2);
    }
    const auto folderNamedLikeAudio = dir / "folder.wav";
    folderNamedLikeAudio.createDirectory();
    const auto text = dir / "notes.wav";
    text.replaceWithText ("RIFF? no, just some notes about tone");

    auto withNaN = ramp (100);
    // One bad sample among 100 is enough to refuse the whole file.
    withNaN[50] = std::numeric_limits<float>::quiet_NaN();
    auto withInfinity = ramp (100);
    withInfinity[10] = std::numeric_limits<float>::infinity();

    // An empty PCM header serves as the starting point, and its fields are then changed one by
    // one. 2^31 frames is one more than a signed 32-bit int can hold, while only 100 bytes are
    // present.
    auto hugeClaim = RawWav::pcm16 (0);
    hugeClaim.bits = 8;
    hugeClaim.data.assign (100, 0x90);
    hugeClaim.claimedDataBytes = 0x80000000LL; // 2^31 one-byte frames
    auto zeroRate = RawWav::pcm16 (100);
    zeroRate.sampleRate = 0;
    auto tenMegahertz = RawWav::pcm16 (100);
    // At this rate two seconds would be 20 million frames, so a limit given in seconds alone would
    // not bound the memory used.
    tenMegahertz.sampleRate = 10000000;
    auto manyChannels = RawWav::pcm16 (0);
    manyChannels.channels = 300;
    // Claims ten frames of 300 channels at two bytes each, 6000 bytes, with no data behind them.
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
    // Both slot cases use a good file, so only the slot number can be the reason for refusal. The
    // other messages name the file without its folder.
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
    // The successful load switched both of these on. They are turned off again so that a refused
    // load that still touched them would show.
    setValue (p, "micBOn", 0.0f);
    setValue (p, "micBSource", 0.0f);
    const auto before = p.getCabinetImpulses().getSlot (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Created inside the loop, so the largest request is measured for each file on its own.
        AllocationGuard guard;
        EXPECT_EQ (p.loadImpulseFile (c.slot, c.file), c.message);
        // Whatever a header claims, no more than two seconds are allocated.
        EXPECT_LT (guard.largestRequest(), (size_t) (2 * 48000 * sizeof (float) * 2));

        const auto after = p.getCabinetImpulses().getSlot (1);
        EXPECT_EQ (after.path, before.path);
        // An unchanged loadId shows that the slot was left alone, not emptied and filled again
        // with the same samples.
        EXPECT_EQ (after.loadId, before.loadId);
        EXPECT_EQ (after.samples, before.samples);
        EXPECT_EQ (valueOf (p, "micBOn"), 0.0f);
        EXPECT_EQ (valueOf (p, "micBSource"), 0.0f);
        // The files aimed at slot 1 and at invalid slots must not end up in slot 0 either.
        EXPECT_EQ (p.getCabinetImpulses().getSlot (0).loadId, 0);
    }
}

namespace
{
// A 16-bit WAV whose header claims `claimed` frames but which holds only
// `held` of them (plus `extraBytes` of a frame cut in two), as a recorder
// that stopped before finalising its header leaves it.
juce::File writeUnfinishedWav (const juce::File& file, uint32_t rate, int channels, int held, int claimed,
                               int extraBytes = 0)
{
    RawWav w;
    w.sampleRate = rate;
    w.channels = (uint16_t) channels;
    // The index counts interleaved samples, not frames. Dividing by channels * rate in the
    // envelope gives a decay of e^-2 per second for mono and stereo alike.
    for (int i = 0; i < held * channels; ++i)
    {
        // A slow decay with no silent stretch, so every frame counts.
        const auto v = (int16_t) (12000.0 * std::sin (0.05 * i) * std::exp (-2.0 * i / (channels * (double) rate)));
        // WAV samples are stored low byte first.
        w.data.push_back ((uint8_t) (v & 0xff));
        w.data.push_back ((uint8_t) ((v >> 8) & 0xff));
    }
    // The bytes of the cut frame are not zero, so reading them as audio would add a loud sample,
    // not one that passes as silence.
    w.data.insert (w.data.end(), (size_t) extraBytes, 0x7f);
    w.claimedDataBytes = (int64_t) claimed * channels * 2;
    return w.writeTo (file);
}

// Decodes one frame straight from the file's bytes, independently of the loader, and averages its
// channels as a load does. It only suits files from RawWav, whose header is 4 + 4 + 8 + 4 + 16 + 4
// + 4 = 44 bytes, with 16-bit samples after it.
float expectedFrame (const juce::File& file, int frame, int channels)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const uint8_t*> (bytes.getData()) + 44;
    double sum = 0.0;
    for (int ch = 0; ch < channels; ++ch)
    {
        // Byte offset of one sample: in stereo, frame 10 of channel 1 is at (10 * 2 + 1) * 2 = 42.
        const auto at = (size_t) ((frame * channels + ch) * 2);
        sum += (int16_t) (data[at] | (data[at + 1] << 8)) / 32768.0;
    }
    return (float) (sum / channels);
}

// An AIFF written by the framework, then cut to `held` of its frames.
juce::File writeCutAiff (const juce::File& file, double rate, int frames, int held)
{
    std::vector<float> x ((size_t) frames);
    for (int i = 0; i < frames; ++i)
        x[(size_t) i] = 0.4f * std::sin (0.05f * (float) i) * std::exp (-2.0f * (float) i / (float) rate);
    writeMono (file, x, rate, 16);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Whatever is not sample data counts as header, which relies on the samples coming last in the
    // file. The header is kept as it is and goes on claiming all the frames.
    const auto header = bytes.getSize() - (size_t) frames * 2;
    file.replaceWithData (bytes.getData(), header + (size_t) held * 2);
    return file;
}
} // namespace

TEST (ImpulseLoading, UnfinishedFilesLoadWhatTheyHoldWhenTheKeptPartIsComplete)
{
    // The kept part: half a second at the file's rate plus the resampler's
    // reach at 8 kHz (25 frames when upsampling, 149 from 48 kHz).
    EXPECT_EQ (impulseFramesKept (8000.0), 4025);
    // Half a second is 24000 frames at 48 kHz, plus 149 gives 24149; at 8 kHz it is 4000 + 25 =
    // 4025.
    EXPECT_EQ (impulseFramesKept (48000.0), 24149);

    ScratchFolder dir;
    struct Case
    {
        juce::File file;
        int channels;
        juce::String message;
        int frames; // loaded on success
    };
    // The pairs sit on both sides of the limit: 4025 frames load at 8 kHz and 4024 do not, and
    // likewise 24149 and 24148 at 48 kHz. A stereo frame has four bytes, so the two or three extra
    // ones never complete another. A file holding more than the minimum keeps all it holds, 9000
    // frames here, even if it claims far more than two seconds.
    const Case cases[] = {
        { writeUnfinishedWav (dir / "exact.wav", 8000, 1, 4025, 16000), 1, "", 4025 },
        { writeUnfinishedWav (dir / "longer.wav", 8000, 1, 9000, 16000), 1, "", 9000 },
        { writeUnfinishedWav (dir / "overlong.wav", 8000, 1, 9000, 1000000), 1, "", 9000 },
        { writeUnfinishedWav (dir / "stereo.wav", 48000, 2, 24149, 48000, 2), 2, "", 24149 },
        { writeCutAiff (dir / "cut.aiff", 8000.0, 6000, 4025), 1, "", 4025 },
        { writeUnfinishedWav (dir / "short.wav", 8000, 1, 4024, 16000), 1, "Could not read short.wav", 0 },
        { writeUnfinishedWav (dir / "shortstereo.wav", 48000, 2, 24148, 48000, 3), 2, "Could not read shortstereo.wav",
          0 },
        { writeCutAiff (dir / "short.aiff", 8000.0, 6000, 4024), 1, "Could not read short.aiff", 0 },
        // A header claiming less than half a second: all of it is kept.
        { writeUnfinishedWav (dir / "brief.wav", 8000, 1, 2999, 3000), 1, "Could not read brief.wav", 0 },
        { writeUnfinishedWav (dir / "none.wav", 8000, 1, 0, 16000), 1, "Could not read none.wav", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // A new processor starts with an empty slot, so a loadId of 0 after a refusal means
        // nothing was stored.
        RigmontProcessor p;
        AllocationGuard guard;
        EXPECT_EQ (p.loadImpulseFile (0, c.file), c.message);
        EXPECT_LT (guard.largestRequest(), (size_t) (2 * 48000 * sizeof (float) * 2));

        const auto slot = p.getCabinetImpulses().getSlot (0);
        if (c.message.isNotEmpty())
        {
            EXPECT_TRUE (slot.samples.empty());
            EXPECT_EQ (slot.loadId, 0);
            continue;
        }
        ASSERT_EQ (slot.samples.size(), (size_t) c.frames);
        EXPECT_EQ (valueOf (p, "micASource"), 1.0f);
        // expectedFrame assumes the 44-byte WAV header and its byte order, so the AIFF is only
        // checked for length and its last sample.
        if (c.file.hasFileExtension ("wav"))
        {
            for (const int frame : { 0, 1000, c.frames - 1 })
                EXPECT_FLOAT_EQ (slot.samples[(size_t) frame], expectedFrame (c.file, frame, c.channels)) << frame;
        }
        // A loader that filled up missing frames with zeros would be caught here.
        EXPECT_NE (slot.samples.back(), 0.0f);
    }
}

TEST (ImpulseLoading, AnUnfinishedFileBuildsTheSameCabinetAsTheWholeFile)
{
    // Holding just the kept part must be as good as holding everything, at
    // the lowest engine rate and above, resampled up or down or not at all.
    ScratchFolder dir;
    // The whole file lasts one second. At 8 kHz 4025 of its 8000 frames are kept, at 48 kHz 24149
    // of 48000.
    for (const uint32_t fileRate : { 8000u, 48000u })
    {
        const auto kept = (int) impulseFramesKept (fileRate);
        const auto whole = writeUnfinishedWav (dir / "whole.wav", fileRate, 1, (int) fileRate, (int) fileRate);
        // The envelope depends on the rate and not on the number of frames held, so both files
        // carry identical samples up to the cut.
        const auto cut = writeUnfinishedWav (dir / "cut.wav", fileRate, 1, kept, (int) fileRate);
        for (const double engineRate : { 8000.0, 44100.0, 48000.0, 96000.0 })
        {
            SCOPED_TRACE (juce::String (fileRate) + " Hz file, " + juce::String (engineRate) + " Hz engine");
            RigmontProcessor a, b;
            ASSERT_EQ (a.loadImpulseFile (0, whole), "");
            ASSERT_EQ (b.loadImpulseFile (0, cut), "");
            ASSERT_EQ (b.getCabinetImpulses().getSlot (0).samples.size(), (size_t) kept);
            a.prepareToPlay (engineRate, 256);
            b.prepareToPlay (engineRate, 256);
            const auto built = a.getCabinetImpulses().getBuiltImpulse (0);
            // Were the kernels much shorter than half a second, equality would not show that the
            // frames near the cut are enough.
            EXPECT_GT (built.size(), (size_t) (0.49 * engineRate)); // the whole half second is compared
            EXPECT_EQ (b.getCabinetImpulses().getBuiltImpulse (0), built);
        }
    }
}
