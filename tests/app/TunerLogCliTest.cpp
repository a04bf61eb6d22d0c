// rigmont-render --tuner-log: the tuner's readings while a file plays.
#include <juce_audio_formats/juce_audio_formats.h>

#include "support/RenderFolderTest.h"
#include "support/RenderProgram.h"

#include <gtest/gtest.h>

namespace
{
class TunerLogCli : public vrig::test::RenderFolderTest
{
protected:
    juce::File writeSine (const juce::String& name, double frequency, double rate, double seconds)
    {
        return vrig::test::writeSineFile (folder.getChildFile (name), frequency, rate, seconds);
    }

    // The rows after the header, split into fields.
    static std::vector<juce::StringArray> readRows (const juce::File& csv)
    {
        juce::StringArray lines;
        csv.readLines (lines);
        lines.removeEmptyStrings();
        std::vector<juce::StringArray> rows;
        for (int i = 1; i < lines.size(); ++i)
            rows.push_back (juce::StringArray::fromTokens (lines[i], ",", ""));
        return rows;
    }
};

TEST_F (TunerLogCli, SineFileReadsItsNoteWithNearZeroCents)
{
    struct Case
    {
        double frequency, rate;
        const char* note;
        int midi;
    };
    const Case cases[] = { { 110.0, 44100.0, "A2", 45 }, { 329.63, 96000.0, "E4", 64 }, { 41.2, 48000.0, "E1", 28 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        const auto input = writeSine (juce::String (c.note) + ".wav", c.frequency, c.rate, 1.0);
        const auto log = folder.getChildFile ("tuner.csv");
        const auto run =
            vrig::test::runRenderer ({ "--tail", "1", input.getFullPathName(), "--tuner-log", log.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::StringArray lines;
        log.readLines (lines);
        ASSERT_GT (lines.size(), 1);
        EXPECT_EQ (lines[0], "time_s,valid,frequency_hz,midi_note,note,cents,displayed_cents");

        // One row per detection, every third 16 ms tick, over 2 s.
        const auto rows = readRows (log);
        EXPECT_NEAR ((double) rows.size(), 2.0 / 0.048, 1.0);
        int shown = 0;
        double previousTime = 0.0;
        for (const auto& row : rows)
        {
            ASSERT_EQ (row.size(), 7) << row.joinIntoString (",");
            const double time = row[0].getDoubleValue();
            EXPECT_GT (time, previousTime);
            previousTime = time;
            if (row[1] != "1")
            {
                EXPECT_EQ (row[4], "--");
                continue;
            }
            ++shown;
            EXPECT_EQ (row[3].getIntValue(), c.midi);
            EXPECT_EQ (row[4], c.note);
            // While the window straddles the start or the end of the note
            // the reading wanders a little; the steady part is near zero.
            if (time < 0.2 || time > 1.0)
                continue;
            EXPECT_NEAR (row[2].getDoubleValue(), c.frequency, c.frequency * 0.002);
            EXPECT_NEAR (row[5].getDoubleValue(), 0.0, 2.0);
            EXPECT_NEAR (row[6].getDoubleValue(), 0.0, 2.0);
        }
        // Heard from the first full window to the end of the note, then held
        // through eight misses in the tail and dropped.
        EXPECT_GE (shown, 1.0 / 0.048 - 4);
        EXPECT_EQ (rows.back()[1], "0");
    }
    // No audio output was asked for: the inputs are the only audio files.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.wav").size(), (int) std::size (cases));
}

TEST_F (TunerLogCli, DemoPhraseWithAnOutputFileWritesBoth)
{
    const auto log = folder.getChildFile ("demo.csv");
    const auto out = folder.getChildFile ("demo.wav");
    const auto run =
        vrig::test::runRenderer ({ "--demo-input", "1", "--tuner-log", log.getFullPathName(), out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_GT (out.getSize(), 48000);
    const auto rows = readRows (log);
    ASSERT_FALSE (rows.empty());
    bool shown = false;
    for (const auto& row : rows)
        shown = shown || row[1] == "1";
    EXPECT_TRUE (shown);
}

TEST_F (TunerLogCli, UnwritableLogOrFailedRenderLeavesNoFile)
{
    const auto input = writeSine ("in.wav", 220.0, 48000.0, 0.2);
    const auto missingFolderLog = folder.getChildFile ("no/such/dir/log.csv");
    struct Case
    {
        juce::StringArray args;
        const char* expectedText;
    };
    const Case cases[] = {
        { { input.getFullPathName(), "--tuner-log", missingFolderLog.getFullPathName() }, "does not exist" },
        { { input.getFullPathName(), "--tuner-log", folder.getFullPathName() }, "is a folder" },
        { { folder.getChildFile ("missing.wav").getFullPathName(), "--tuner-log",
            folder.getChildFile ("log.csv").getFullPathName() },
          "not found" },
        { { "--tuner-log", folder.getChildFile ("log.csv").getFullPathName() }, "expected an input file" },
        { { input.getFullPathName(), "--tuner-log" }, "--tuner-log needs a value" },
    };
    for (const auto& c : cases)
    {
        const auto run = vrig::test::runRenderer (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.expectedText)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
    }
    // Only the input is there: no log, no temporary left behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
}
} // namespace
