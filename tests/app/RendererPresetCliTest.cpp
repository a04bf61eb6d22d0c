// rigmont-render's preset and state options, run as a user runs them.
#include "support/StateTestSupport.h"

#include "support/RenderProgram.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Drives the renderer's preset and state options and checks the outcome through a processor in the
// test's own process. State passes between the two as files: saveState writes a blob for --state
// to load, and restoreState reads back what --save-state wrote. Both sides must resolve the same
// presets folder, which the temporary home in the fixture provides, so it has to exist before the
// first run or preset lookup.
vrig::test::RenderRun render (const juce::StringArray& args) { return vrig::test::runRenderer (args); }

class RendererPresets : public ::testing::Test
{
protected:
    TemporaryHome home; // the child inherits HOME, so its presets folder is ours
    juce::File file (const char* name) const { return home.folder.getChildFile (name); }
};
} // namespace

TEST_F (RendererPresets, ListsFactoryPresetsThenUserFiles)
{
    // Saving a preset needs no audio input or output. In the temporary home it is the only user
    // preset, which makes the exact count below possible.
    ASSERT_EQ (render ({ "--save-preset", "My Tone" }).exitCode, 0);
    const auto run = render ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // Sixteen factory rows, 0 to 15, plus the one user row at index 16. A new factory preset
    // changes this count and the user row's index.
    ASSERT_EQ (lines.size(), 17);
    EXPECT_EQ (lines[0], "0\tDefault\tGuitar");
    EXPECT_EQ (lines[14], "14\tBass: Metal Drive\tBass");
    EXPECT_EQ (lines[16],
               "user\tMy Tone\t" + RigmontProcessor::presetsFolder().getChildFile ("My Tone.vrig").getFullPathName());
}

TEST_F (RendererPresets, StateThenPresetThenSetAndSavedAsAHostWould)
{
    // A state with a chain order and a user preset name, then preset 6 by
    // name, then one --set: the preset resets the order, --set wins last.
    {
        // The scope ends this processor before the run, so the file is all that carries the order
        // and the reverb mix over.
        RigmontProcessor p;
        p.setChainOrder ({ 3, 2, 1, 0 });
        setValue (p, "revMix", 80.0f);
        const auto blob = saveState (p);
        file ("start.state").replaceWithData (blob.getData(), blob.getSize());
    }
    auto run =
        render ({ "--state", file ("start.state").getFullPathName(), "--preset", "Thrash Rhythm", "--set", "ampGain=2",
                  "--save-state", file ("saved.state").getFullPathName(), "--save-preset", "Mine" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock blob; // loadFileAsData appends
    ASSERT_TRUE (file ("saved.state").loadFileAsData (blob));
    RigmontProcessor p;
    ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
    // Saving as Mine changes the preset name but keeps the factory program number that --preset
    // selected.
    EXPECT_EQ (p.getCurrentProgram(), 6);
    EXPECT_EQ (p.getCurrentPresetName(), "Mine");
    EXPECT_EQ (p.getChainOrder(), defaultChainOrder);
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "ampModel"), 2.0f);
    // The 80 from the starting state must be gone: loading the preset puts back the default, not
    // the earlier value.
    EXPECT_FLOAT_EQ (valueOf (p, "revMix"), defaultOf (p, "revMix"));

    // The user preset by file, and a factory preset by number, into a render.
    const auto presetFile = RigmontProcessor::presetsFolder().getChildFile ("Mine.vrig");
    ASSERT_TRUE (presetFile.existsAsFile());
    run = render ({ "--preset", presetFile.getFullPathName(), "--save-state", file ("user.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Without the reset the new state would land behind the first one, and restoreState would be
    // handed the old data at the front.
    blob.reset();
    ASSERT_TRUE (file ("user.state").loadFileAsData (blob));
    ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
    // A preset loaded from a user file belongs to no factory program, hence -1, even though it was
    // saved from number 6. The gain of 2 shows that --set had reached the saved preset.
    EXPECT_EQ (p.getCurrentProgram(), -1);
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 2.0f);

    run = render ({ "--preset", "14", "--demo-input", "0.3", "--tail", "0", file ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (file ("out.wav").existsAsFile());
}

TEST_F (RendererPresets, ErrorsAreOneLineAndFail)
{
    file ("junk.state").replaceWithText ("not a state");
    file ("junk.vrig").replaceWithText ("<Other/>");
    // Covers unknown names, absent files, wrong contents, a missing value, a blank name and a
    // folder where a file is needed. 16 is the first number past the last factory preset, 15.
    const std::vector<juce::StringArray> cases {
        { "--preset", "No Such Preset" },
        { "--preset", "16" },
        { "--preset", file ("missing.vrig").getFullPathName() },
        { "--preset", file ("junk.vrig").getFullPathName() },
        { "--preset" },
        { "--state", file ("missing.state").getFullPathName() },
        { "--state", file ("junk.state").getFullPathName() },
        { "--state", home.folder.getFullPathName() },
        { "--save-preset", "   " },
        { "--save-state", home.folder.getFullPathName() },
    };
    for (const auto& args : cases)
    {
        const auto run = render (args);
        EXPECT_NE (run.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("rigmont-render: ")) << run.output;
    }
}

// An out-of-range value is a warning, not an error: the run succeeds and the saved state holds the
// nearest end of the range.
TEST_F (RendererPresets, SetOutsideTheRangeIsClampedWithOneWarningEach)
{
    struct Case
    {
        const char* set;
        const char* id;
        float stored;
        bool warns;
    };
    // Numbers for a switch or a choice are clamped too, so drvType=9 becomes 3 and ampOn=2 becomes
    // 1. A choice given by name is stored as its index, so Fuzz reads back as 2.
    const Case cases[] = {
        { "inGain=40", "inGain", 24.0f, true },
        { "limCeiling=-30", "limCeiling", -12.0f, true },
        { "drvType=9", "drvType", 3.0f, true },
        { "ampOn=2", "ampOn", 1.0f, true },
        { "ampGain=7.5", "ampGain", 7.5f, false },
        { "outGain=12", "outGain", 12.0f, false }, // the end of the range is inside it
        { "drvType=Fuzz", "drvType", 2.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.set);
        const auto state = file ("clamped.state");
        // The rows share one file name. Deleting it first means a run that saved nothing fails at
        // the load instead of passing on the previous row's state.
        state.deleteFile();
        const auto run = render ({ "--set", c.set, "--save-state", state.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        if (c.warns)
        {
            ASSERT_EQ (lines.size(), 1) << run.output;
            EXPECT_TRUE (lines[0].startsWith ("rigmont-render: warning: " + juce::String (c.set) + " is outside "))
                << lines[0];
            // The cast drops the decimals from the expected text, so inGain=40 must end in
            // "clamped to 24". Rows that warn therefore need a whole number in stored; 2.5 would
            // be looked for as 2.
            EXPECT_TRUE (lines[0].endsWith ("; clamped to " + juce::String ((int) c.stored))) << lines[0];
        }
        else
        {
            // A value inside the range, ends included, must print nothing at all.
            EXPECT_TRUE (run.output.trim().isEmpty()) << run.output;
        }

        juce::MemoryBlock blob;
        ASSERT_TRUE (state.loadFileAsData (blob));
        RigmontProcessor p;
        ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
        EXPECT_FLOAT_EQ (valueOf (p, c.id), c.stored);
    }
}
