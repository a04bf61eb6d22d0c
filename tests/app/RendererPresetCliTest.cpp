// rigmont-render's preset and state options, run as a user runs them.
#include "support/StateTestSupport.h"

#include "support/RenderProgram.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
vrig::test::RenderRun render (const juce::StringArray& args) { return vrig::test::runRenderer (args); }

class RendererPresets : public ::testing::Test
{
protected:
    TemporaryHome home; // the renderer it starts sees the same user folders, so its presets folder is ours
    juce::File file (const char* name) const { return home.folder.getChildFile (name); }
};
} // namespace

TEST_F (RendererPresets, ListsFactoryPresetsThenUserFiles)
{
    ASSERT_EQ (render ({ "--save-preset", "My Tone" }).exitCode, 0);
    const auto run = render ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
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
    EXPECT_EQ (p.getCurrentProgram(), 6);
    EXPECT_EQ (p.getCurrentPresetName(), "Mine");
    EXPECT_EQ (p.getChainOrder(), defaultChainOrder);
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "ampModel"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "revMix"), defaultOf (p, "revMix"));

    // The user preset by file, and a factory preset by number, into a render.
    const auto presetFile = RigmontProcessor::presetsFolder().getChildFile ("Mine.vrig");
    ASSERT_TRUE (presetFile.existsAsFile());
    run = render ({ "--preset", presetFile.getFullPathName(), "--save-state", file ("user.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    blob.reset();
    ASSERT_TRUE (file ("user.state").loadFileAsData (blob));
    ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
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
    // Nested deeply enough to overflow the parser's stack, were it parsed.
    const auto deep = "<VelmorRigmont>" + juce::String::repeatedString ("<a>", 100000) + "</VelmorRigmont>";
    file ("deep.vrig").replaceWithText (deep);
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) deep.getNumBytesAsUTF8());
        out << deep;
        file ("deep.state").replaceWithData (blob.getData(), blob.getSize());
    }
    const std::vector<juce::StringArray> cases {
        { "--preset", "No Such Preset" },
        { "--preset", "16" },
        { "--preset", file ("missing.vrig").getFullPathName() },
        { "--preset", file ("junk.vrig").getFullPathName() },
        { "--preset", file ("deep.vrig").getFullPathName() },
        { "--state", file ("deep.state").getFullPathName() },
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

TEST_F (RendererPresets, SetOutsideTheRangeIsClampedWithOneWarningEach)
{
    struct Case
    {
        const char* set;
        const char* id;
        float stored;
        bool warns;
    };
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
        state.deleteFile();
        const auto run = render ({ "--set", c.set, "--save-state", state.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        if (c.warns)
        {
            ASSERT_EQ (lines.size(), 1) << run.output;
            EXPECT_TRUE (lines[0].startsWith ("rigmont-render: warning: " + juce::String (c.set) + " is outside "))
                << lines[0];
            EXPECT_TRUE (lines[0].endsWith ("; clamped to " + juce::String ((int) c.stored))) << lines[0];
        }
        else
        {
            EXPECT_TRUE (run.output.trim().isEmpty()) << run.output;
        }

        juce::MemoryBlock blob;
        ASSERT_TRUE (state.loadFileAsData (blob));
        RigmontProcessor p;
        ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
        EXPECT_FLOAT_EQ (valueOf (p, c.id), c.stored);
    }
}

// A state or preset whose files are away renders with the built-in sound,
// says which files are missing, and its saves name them as they were.
TEST_F (RendererPresets, SavesKeepFilesThatAreAway)
{
    const juce::File files[] = { file ("Greenback.wav"), file ("V30.wav"), file ("Plexi.nam") };
    const char* const attributes[] = { "irA", "irB", "capture" };
    {
        RigmontProcessor p;
        auto xml = xmlOf (saveState (p));
        for (int i = 0; i < 3; ++i)
            xml->setAttribute (attributes[i], files[i].getFullPathName()); // none of them is there
        const auto blob = blobOf (*xml);
        file ("away.state").replaceWithData (blob.getData(), blob.getSize());
    }
    const auto expectNamesAll = [&] (const juce::File& saved) {
        std::unique_ptr<juce::XmlElement> xml;
        if (saved.getFileExtension() == ".vrig")
            xml = juce::parseXML (saved);
        else
        {
            juce::MemoryBlock blob;
            saved.loadFileAsData (blob);
            xml = xmlOf (blob);
        }
        ASSERT_NE (xml, nullptr) << saved.getFullPathName();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (xml->getStringAttribute (attributes[i]), files[i].getFullPathName()) << attributes[i];
    };

    auto run = render ({ "--state", file ("away.state").getFullPathName(), "--save-state",
                         file ("saved.state").getFullPathName(), "--save-preset", "Away" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.startsWith ("rigmont-render: warning: Not found: Greenback.wav (mic A), V30.wav (mic B), "
                                        "Plexi.nam (capture)"))
        << run.output;
    expectNamesAll (file ("saved.state"));
    const auto preset = RigmontProcessor::presetsFolder().getChildFile ("Away.vrig");
    expectNamesAll (preset);

    run = render ({ "--preset", preset.getFullPathName(), "--save-state", file ("from preset.state").getFullPathName(),
                    "--demo-input", "0.2", "--tail", "0", file ("away.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Not found: Greenback.wav")) << run.output;
    expectNamesAll (file ("from preset.state"));
    EXPECT_TRUE (file ("away.wav").existsAsFile());
}
