// rigmont-render's MIDI and preset-tidying options, run as a user runs
// them, on MIDI files the tests write.
#include "support/RenderFolderTest.h"
#include "support/RenderProgram.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
constexpr int ticksPerQuarter = 960;
constexpr double rate = 48000.0; // the demo phrase's

RenderRun render (const juce::StringArray& args) { return runRenderer (args); }

// A format-1 file: the first track holds the tempo map (none when bpm is
// 0), the second the messages, at times in quarter notes.
juce::File writeMidiFile (const juce::File& file, double bpm,
                          const std::vector<std::pair<double, juce::MidiMessage>>& messages)
{
    juce::MidiMessageSequence tempo, events;
    if (bpm > 0.0)
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60'000'000.0 / bpm)), 0.0);
    tempo.addEvent (juce::MidiMessage::endOfTrack(), 0.0);
    for (const auto& [quarters, message] : messages)
        events.addEvent (message, quarters * ticksPerQuarter);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (tempo);
    midi.addTrack (events);
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out, 1);
    return file;
}

// The RMS of left and right over [from, to) seconds.
double rms (const juce::AudioBuffer<float>& audio, double from, double to)
{
    double sum = 0.0;
    const int start = (int) (from * rate), end = juce::jmin (audio.getNumSamples(), (int) (to * rate));
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);
    return std::sqrt (sum / juce::jmax (1, (end - start) * audio.getNumChannels()));
}

double differenceRms (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double from, double to)
{
    juce::AudioBuffer<float> difference (a);
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        difference.addFrom (ch, 0, b, ch, 0, juce::jmin (a.getNumSamples(), b.getNumSamples()), -1.0f);
    return rms (difference, from, to);
}

// The first sample at which two renders differ, in seconds; -1 if none.
double firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return i / rate;
    return -1.0;
}

class RendererMidi : public RenderFolderTest
{
protected:
    juce::AudioBuffer<float> demo (const juce::String& name, juce::StringArray options)
    {
        options.addArray ({ "--demo-input", "5", "--tail", "0", "--block", "256", file (name).getFullPathName() });
        const auto run = render (options);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudioFile (file (name));
    }
};
} // namespace

// At 120 BPM a program change on beat 4 comes at 2 s: until then the render
// is the default rig's to the bit, and from shortly after it, once the
// preset's smoothing and the cabinet's cross-fade have run, it is the
// preset's own render.
TEST_F (RendererMidi, AProgramChangeAtTwoSecondsGivesThatPresetFromThereOn)
{
    const auto midi = writeMidiFile (file ("change.mid"), 120.0, { { 4.0, juce::MidiMessage::programChange (1, 6) } });
    const auto changed = demo ("changed.wav", { "--midi", midi.getFullPathName() });
    const auto plain = demo ("plain.wav", {});
    const auto thrash = demo ("thrash.wav", { "--preset", "6" });
    ASSERT_GT (changed.getNumSamples(), (int) (4.5 * rate));

    const double change = firstDifference (changed, plain);
    EXPECT_GE (change, 2.0);
    EXPECT_LT (change, 2.0 + 512 / rate); // within the block after it
    EXPECT_LT (differenceRms (changed, thrash, 3.0, 5.0), 1.0e-3 * rms (thrash, 3.0, 5.0));
}

// The first track's tempo map sets the time line; a file without one
// follows --tempo.
TEST_F (RendererMidi, TicksFollowTheFirstTracksTempoOrElseTheTempoOption)
{
    const auto plain = demo ("plain.wav", {});
    struct Case
    {
        const char* name;
        double fileBpm;
        const char* tempoOption; // "" for none
        double expectedSeconds;
    };
    for (const auto& c : std::vector<Case> { { "file at 60 BPM", 60.0, "", 1.0 },
                                             { "file at 60 BPM, --tempo ignored", 60.0, "240", 1.0 },
                                             { "no tempo in the file, --tempo 240", 0.0, "240", 0.25 },
                                             { "no tempo anywhere: 120", 0.0, "", 0.5 } })
    {
        SCOPED_TRACE (c.name);
        const auto midi =
            writeMidiFile (file ("t.mid"), c.fileBpm, { { 1.0, juce::MidiMessage::programChange (1, 8) } });
        juce::StringArray options { "--midi", midi.getFullPathName() };
        if (juce::String (c.tempoOption).isNotEmpty())
            options.addArray ({ "--tempo", c.tempoOption });
        // --tempo changes nothing else the default rig plays (its delay is off).
        const double change = firstDifference (demo ("t.wav", options), plain);
        EXPECT_GE (change, c.expectedSeconds);
        EXPECT_LT (change, c.expectedSeconds + 512 / rate);
    }
}

TEST_F (RendererMidi, AControllerSweepMovesTheMappedControl)
{
    // At 120 BPM: 0 from the start, then up to 127 from 1 s to 4 s.
    std::vector<std::pair<double, juce::MidiMessage>> sweep { { 0.0, juce::MidiMessage::controllerEvent (1, 7, 0) } };
    for (int step = 0; step <= 127; ++step)
        sweep.emplace_back (2.0 + step * 6.0 / 127.0, juce::MidiMessage::controllerEvent (1, 7, step));
    const auto midi = writeMidiFile (file ("sweep.mid"), 120.0, sweep);

    const auto swept = demo ("swept.wav", { "--midi", midi.getFullPathName(), "--map-cc", "7=outGain" });
    const auto unmapped = demo ("unmapped.wav", { "--midi", midi.getFullPathName() });
    const auto plain = demo ("plain.wav", {});

    // Output gain from -24 dB to -6 dB halfway through the sweep, rising all
    // along (the limiter holds the loudest end back).
    const auto gainDb = [&] (double from, double to) {
        return 20.0 * std::log10 (rms (swept, from, to) / rms (plain, from, to));
    };
    EXPECT_NEAR (gainDb (0.7, 0.95), -24.0, 0.5);
    EXPECT_NEAR (gainDb (2.45, 2.55), -6.0, 1.0);
    for (double t = 1.5; t < 4.0; t += 0.5)
        EXPECT_GT (gainDb (t, t + 0.1), gainDb (t - 0.5, t - 0.4)) << t;
    EXPECT_EQ (firstDifference (unmapped, plain), -1.0); // a controller bound to nothing changes nothing
}

TEST_F (RendererMidi, BadMidiFilesAndBindingsAreRefusedAndNothingIsWritten)
{
    const auto good = writeMidiFile (file ("good.mid"), 120.0, { { 1.0, juce::MidiMessage::programChange (1, 3) } });
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto writeBytes = [&] (const char* name, const void* data, size_t size) {
        file (name).deleteFile();
        file (name).create(); // replaceWithData would delete a file of no bytes
        file (name).appendData (data, size);
        return file (name).getFullPathName();
    };
    auto formatThree = bytes;
    static_cast<uint8_t*> (formatThree.getData())[9] = 3;
    const uint8_t noEvents[] = { 'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0, 0,    1,    0,
                                 96,  'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xff, 0x2f, 0 };

    struct Case
    {
        juce::StringArray options;
        juce::String says;
    };
    const std::vector<Case> cases {
        { { "--midi", writeBytes ("damaged.mid", bytes.getData(), bytes.getSize() - 5) }, "damaged" },
        { { "--midi", writeBytes ("empty.mid", "", 0) }, "not a standard MIDI file" },
        { { "--midi", writeBytes ("text.mid", "hello there, not MIDI", 21) }, "not a standard MIDI file" },
        { { "--midi", writeBytes ("format3.mid", formatThree.getData(), formatThree.getSize()) }, "format 3" },
        { { "--midi", writeBytes ("silent.mid", noEvents, sizeof (noEvents)) }, "holds no MIDI events" },
        { { "--midi", file ("missing.mid").getFullPathName() },
          "--midi: " + file ("missing.mid").getFullPathName() + " not found" },
        { { "--map-cc", "7=outGian" }, "did you mean outGain" },
        { { "--map-cc", "128=outGain" }, "0 to 127" },
        { { "--map-cc", "x=outGain" }, "0 to 127" },
        { { "--map-cc", "7" }, "CC=ID" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        auto options = c.options;
        options.addArray ({ "--demo-input", "1", file ("out.wav").getFullPathName() });
        const auto run = render (options);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
        EXPECT_FALSE (file ("out.wav").exists());
    }
}

TEST_F (RendererMidi, BindingsGoIntoTheSavedState)
{
    const auto run = render ({ "--map-cc", "7=outGain", "--map-cc", "7=revMix", "--map-cc", "64=dlyOn", "--save-state",
                               file ("s.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock blob;
    ASSERT_TRUE (file ("s.state").loadFileAsData (blob));
    RigmontProcessor p;
    ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
    EXPECT_EQ (p.getMidiControl().getMappings().size(), 3u);
    EXPECT_EQ (p.getMidiControl().controllerFor ("dlyOn"), 64);
}

class RendererPresetTidying : public ::testing::Test
{
protected:
    TemporaryHome home; // the renderer started sees these folders too
    juce::File folder() const { return RigmontProcessor::presetsFolder(); }
};

TEST_F (RendererPresetTidying, RenameAndDeleteByNameAndRefuseWhatCannotBeDone)
{
    for (auto* name : { "Lead", "Rhythm" })
        ASSERT_EQ (render ({ "--save-preset", name }).exitCode, 0);

    auto run = render ({ "--rename-preset", "lead", "AC/DC: Back" }); // letter case ignored when unique
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "AC%2FDC%3A Back.vrig", "Rhythm.vrig" }));
    EXPECT_EQ (readPresetName (folder().getChildFile ("AC%2FDC%3A Back.vrig")), "AC/DC: Back");

    run = render ({ "--rename-preset", "Rhythm", "ac/dc: back" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("already exists")) << run.output;
    run = render ({ "--rename-preset", "Nothing", "Else" });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("no user preset named 'Nothing'")) << run.output;
    run = render ({ "--rename-preset", "Rhythm" });
    EXPECT_EQ (run.exitCode, 1);
    run = render ({ "--rename-preset", "Rhythm", "Other", "--demo-input", "1",
                    home.folder.getChildFile ("x.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("take no other options")) << run.output;
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "AC%2FDC%3A Back.vrig", "Rhythm.vrig" }));

    // No trash in this home: the file is deleted, and the renderer says so
    // (Windows always has its Recycle Bin, where it goes instead).
    const bool trashFromTheStart = home.hasTrash();
    run = render ({ "--delete-preset", "Rhythm" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains (trashFromTheStart ? "moved the preset 'Rhythm' to the trash"
                                                        : "deleted the preset 'Rhythm'"))
        << run.output;
    EXPECT_EQ (presetFolderContents(), (juce::StringArray { "AC%2FDC%3A Back.vrig" }));

    const auto trash = home.makeTrash();
    ASSERT_TRUE (home.hasTrash());
    run = render ({ "--delete-preset", "AC/DC: Back" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("to the trash")) << run.output;
    EXPECT_TRUE (presetFolderContents().isEmpty());
    if (trash != juce::File())
    {
        EXPECT_TRUE (trash.getChildFile ("AC%2FDC%3A Back.vrig").existsAsFile());
    }
}
