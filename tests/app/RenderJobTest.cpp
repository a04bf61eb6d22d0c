// The renderer's options and render job, in-process: what the command line
// turns into, and what a render leaves behind in the processor.
#include "app/RenderJob.h"
#include "app/RenderOptions.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
// Splits at white space and gives quotes no special meaning, so empty values or values with spaces
// need an argument array instead. Returns the parser's error, empty on success.
juce::String parseLine (const juce::String& spaceSeparated, RenderOptions& options)
{
    return parseRenderOptions (juce::StringArray::fromTokens (spaceSeparated, false), options);
}
} // namespace

TEST (RenderOptionsParsing, EveryOptionKindReportsItsOwnMistake)
{
    struct Case
    {
        juce::StringArray args;
        const char* error;
    };
    // Where a row names both files, the file count is in order and the message can only come from
    // the option. Rows that end at the option show that its missing value is reported ahead of the
    // missing files. "12x" must fail as a whole rather than be read as 12, "-1" is taken as the
    // value of --tail and not as an option, and a blank preset name counts as no value. The last
    // row has one file too many because --demo-input takes the input's place.
    const Case cases[] = {
        { { "--block" }, "--block needs a value" },
        { { "--block", "0", "in.wav", "out.wav" }, "--block expects a number from 1 to 8192, not '0'" },
        { { "--block", "12x", "in.wav", "out.wav" }, "--block expects a number from 1 to 8192, not '12x'" },
        { { "--tempo", "500", "in.wav", "out.wav" }, "--tempo expects a number from 20 to 400, not '500'" },
        { { "--tail", "-1", "in.wav", "out.wav" }, "--tail expects a number from 0 to 60, not '-1'" },
        { { "--demo-input", "0", "out.wav" }, "--demo-input expects a number from 0.1 to 600, not '0'" },
        { { "--bits", "20", "in.wav", "out.wav" }, "--bits expects 16, 24 or 32, not '20'" },
        { { "--bits", "64", "in.wav", "out.wav" }, "--bits expects 16, 24 or 32, not '64'" },
        { { "--set" }, "--set expects ID=VALUE" },
        { { "--set", "ampGain", "in.wav", "out.wav" }, "--set expects ID=VALUE" },
        { { "--preset" }, "--preset needs a value" },
        { { "--preset", " ", "in.wav", "out.wav" }, "--preset needs a value" },
        { { "--state", "", "in.wav", "out.wav" }, "--state needs a value" },
        { { "--save-state" }, "--save-state needs a value" },
        { { "--save-preset", "" }, "--save-preset needs a value" },
        { { "--ir-a" }, "--ir-a needs a file" },
        { { "--ir-b", "", "in.wav", "out.wav" }, "--ir-b needs a file" },
        { { "--loud", "in.wav", "out.wav" }, "unknown option --loud" },
        { { "-x", "in.wav", "out.wav" }, "unknown option -x" },
        { { "in.wav" }, "expected an input and an output file" },
        { { "a.wav", "b.wav", "c.wav" }, "expected an input and an output file" },
        { { "--demo-input", "2", "in.wav", "out.wav" }, "expected one output file after --demo-input" },
    };
    for (const auto& c : cases)
    {
        // Fresh for each row, so that nothing an earlier row set can affect the next.
        RenderOptions options;
        EXPECT_EQ (parseRenderOptions (c.args, options), c.error) << c.args.joinIntoString (" ");
    }
}

TEST (RenderOptionsParsing, ValuesLandInTheirFields)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    RenderOptions o;
    // The spaces in some values are deliberate: --set trims both its ID and its value, --preset
    // trims its name, and --save-preset must keep the name as typed. The two --set entries must
    // also stay in the order given.
    const juce::StringArray args { "--block",       "64",
                                   "--tail",        "0.5",
                                   "--bits",        "16",
                                   "--tempo",       "90",
                                   "--set",         "ampGain=7.5",
                                   "--set",         " revOn = on ",
                                   "--preset",      " Thrash Rhythm ",
                                   "--save-preset", " Mine",
                                   "--state",       "in.state",
                                   "--save-state",  "out.state",
                                   "--ir-a",        "a.wav",
                                   "--ir-b",        "b.wav",
                                   "--mono-out",    "--json",
                                   "--quiet",       "in.wav",
                                   "out.wav" };
    ASSERT_EQ (parseRenderOptions (args, o), "");
    EXPECT_EQ (o.blockSize, 64);
    // 0.5 has an exact binary form, as does 2.5 below, so comparing for equality is sound.
    EXPECT_EQ (o.tailSeconds, 0.5);
    EXPECT_EQ (o.bits, 16);
    // An ASSERT, because reading an empty optional on the next line would be undefined; the check
    // on sets.size() guards the indexing in the same way.
    ASSERT_TRUE (o.tempoBpm.has_value());
    EXPECT_EQ (*o.tempoBpm, 90.0);
    ASSERT_EQ (o.sets.size(), 2u);
    EXPECT_EQ (o.sets[0], std::make_pair (juce::String ("ampGain"), juce::String ("7.5")));
    EXPECT_EQ (o.sets[1], std::make_pair (juce::String ("revOn"), juce::String ("on")));
    EXPECT_EQ (o.preset, "Thrash Rhythm");
    EXPECT_EQ (o.savePresetName, " Mine"); // saved as typed; the preset code judges the name
    // Relative paths are resolved against the working directory, so the expected files are built
    // from it too.
    EXPECT_EQ (o.stateIn, cwd.getChildFile ("in.state"));
    EXPECT_EQ (o.stateOut, cwd.getChildFile ("out.state"));
    EXPECT_EQ (o.impulseFiles[0], cwd.getChildFile ("a.wav"));
    EXPECT_EQ (o.impulseFiles[1], cwd.getChildFile ("b.wav"));
    EXPECT_TRUE (o.monoOut && o.json && o.quiet);
    EXPECT_FALSE (o.help || o.listParams || o.listPresets);
    EXPECT_EQ (o.input, cwd.getChildFile ("in.wav"));
    EXPECT_EQ (o.output, cwd.getChildFile ("out.wav"));

    RenderOptions demo;
    ASSERT_EQ (parseLine ("--demo-input 2.5 out.wav", demo), "");
    EXPECT_EQ (demo.demoSeconds, 2.5);
    // With a demo input the single file name is the output, and the input stays an empty File.
    EXPECT_EQ (demo.input, juce::File());
    EXPECT_EQ (demo.output, cwd.getChildFile ("out.wav"));
    EXPECT_FALSE (demo.tempoBpm.has_value());

    // Listing or saving alone needs no files.
    for (const char* alone :
         { "-h", "--help", "--list-params", "--list-presets", "--save-preset Mine", "--save-state s" })
    {
        RenderOptions options;
        EXPECT_EQ (parseLine (alone, options), "") << alone;
        EXPECT_EQ (options.output, juce::File()) << alone;
    }
}

TEST (RenderOptionsParsing, UsageListsOptionsTheParserKnowsInOneColumn)
{
    const auto usage = renderUsage();
    int listed = 0;
    for (const auto& line : juce::StringArray::fromLines (usage))
    {
        // Takes only lines with exactly two spaces before the dashes, the form in which the usage
        // text lists its long options.
        if (! line.startsWith ("  --"))
            continue;
        ++listed;
        const auto option = line.trim().upToFirstOccurrenceOf (" ", false, false);
        RenderOptions options;
        // The option is parsed without value or files, so other errors such as a missing value are
        // expected; only "unknown option" means that the usage text and the parser disagree.
        EXPECT_FALSE (parseLine (option, options).startsWith ("unknown option")) << option;
        // Every explanation starts in the same column, after at least two
        // spaces (the manual page is written from this text).
        EXPECT_EQ (line.substring (25, 27), "  ") << line;
        EXPECT_NE (line[27], ' ') << line;
    }
    // Without a lower bound the test would pass even if no line matched the prefix and the loop
    // checked nothing.
    EXPECT_GE (listed, 17);
    EXPECT_TRUE (usage.contains (
        "--state is applied first, then --preset, --ir-a, --ir-b and --capture, then every --set and --map-cc."));
}

// The processor keeps a plain pointer to its play head, so one left attached after the render
// could outlive the object it points to. Both ways out of runRender are tried.
TEST (RenderJob, ThePlayHeadIsDetachedWhetherTheRenderSucceedsOrFails)
{
    juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    folder.createDirectory();

    struct Case
    {
        juce::File output;
        bool succeeds;
    };
    // A folder where nothing can be created fails only once the render is
    // set up, when the output file is opened.
    const Case cases[] = {
        { folder.getChildFile ("out.wav"), true },
        { juce::File ("/proc/rigmont-render-test.wav"), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output.getFullPathName());
        // A new processor for each case, so the second result owes nothing to the first render.
        RigmontProcessor processor;
        RenderOptions options;
        options.demoSeconds = 0.1;
        options.tailSeconds = 0.0;
        options.quiet = true;
        options.tempoBpm = 100.0;
        options.output = c.output;

        RenderSummary summary;
        const auto error = runRender (processor, options, summary);
        // The error text must agree with the outcome: empty exactly when the render is meant to
        // succeed.
        EXPECT_EQ (error.isEmpty(), c.succeeds) << error;
        EXPECT_EQ (processor.getPlayHead(), nullptr);
        // A failed render must leave no output file behind.
        EXPECT_EQ (c.output.existsAsFile(), c.succeeds);
        if (c.succeeds)
        {
            // 0.1 seconds at 48000 samples a second is 4800, and a tail of zero adds nothing.
            EXPECT_EQ (summary.samples, 4800);
        }
    }
    // Done by hand because the TemporaryFile's own clean-up may not remove a folder that still has
    // files in it.
    folder.deleteRecursively();
}
