// rigmont-render's preset and state options, run as a user runs them.
#include "support/StateTestSupport.h"

#include "support/RenderProgram.h"

#include <gtest/gtest.h>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Runs the renderer program with command-line arguments and judges it by its exit code, its
// printed text and the files it leaves. What it saved is mostly checked by restoring the file into
// a RigmontProcessor inside the test and reading parameters back. The runs of one test share a
// temporary home, so a preset saved by an earlier run can be found, listed or replaced by a later
// one, and the order of runs matters. Tests that check the message printed on saving call
// runRenderer directly with false as its second argument; successful saves through this helper are
// expected to print no such message.
vrig::test::RenderRun render (const juce::StringArray& args) { return vrig::test::runRenderer (args); }

// GoogleTest builds a new fixture object for each test, so presets saved in one test are not meant
// to reach the next. The exact list sizes checked below depend on that.
class RendererPresets : public ::testing::Test
{
protected:
    TemporaryHome home; // the renderer it starts sees the same user folders, so its presets folder is ours
    // Gives a path in the temporary home without creating anything, so it serves for inputs, for
    // outputs and for files that are meant to be missing.
    juce::File file (const char* name) const { return home.folder.getChildFile (name); }
};
} // namespace

TEST_F (RendererPresets, ListsFactoryPresetsThenUserFiles)
{
    ASSERT_EQ (render ({ "--save-preset", "My Tone" }).exitCode, 0);
    const auto run = render ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Trimmed first because fromLines turns a final line break into an extra empty entry, which
    // would upset the count.
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    // Sixteen factory presets, numbered 0 to 15, and then the one user preset: 16 + 1 = 17, which
    // puts "My Tone" at index 16. Adding a factory preset changes this count and that index.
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
        // The order and the revMix value are here to be undone: once the preset has loaded, both
        // are expected back at their defaults.
        p.setChainOrder ({ 3, 2, 1, 0 });
        setValue (p, "revMix", 80.0f);
        const auto blob = saveState (p);
        file ("start.state").replaceWithData (blob.getData(), blob.getSize());
    }
    // --save-state stands before --save-preset here, yet the saved state is expected to carry the
    // name "Mine". The state must therefore be written with the new preset name already in place,
    // whatever the order of the two options.
    auto run =
        render ({ "--state", file ("start.state").getFullPathName(), "--preset", "Thrash Rhythm", "--set", "ampGain=2",
                  "--save-state", file ("saved.state").getFullPathName(), "--save-preset", "Mine" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::MemoryBlock blob; // loadFileAsData appends
    ASSERT_TRUE (file ("saved.state").loadFileAsData (blob));
    RigmontProcessor p;
    ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
    // Saving under a new name changes the preset name but not the program: the state still says 6,
    // the factory preset it started from, even with ampGain changed.
    EXPECT_EQ (p.getCurrentProgram(), 6);
    EXPECT_EQ (p.getCurrentPresetName(), "Mine");
    EXPECT_EQ (p.getChainOrder(), defaultChainOrder);
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 2.0f);
    // Neither the start state's edits nor --set touches ampModel, so this value is the one
    // expected from the preset.
    EXPECT_FLOAT_EQ (valueOf (p, "ampModel"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "revMix"), defaultOf (p, "revMix"));

    // The user preset by file, and a factory preset by number, into a render.
    const auto presetFile = RigmontProcessor::presetsFolder().getChildFile ("Mine.vrig");
    ASSERT_TRUE (presetFile.existsAsFile());
    run = render ({ "--preset", presetFile.getFullPathName(), "--save-state", file ("user.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Without this the second state would land behind the first in the same block, and the restore
    // would not be given the new state alone.
    blob.reset();
    ASSERT_TRUE (file ("user.state").loadFileAsData (blob));
    ASSERT_TRUE (p.restoreState (blob.getData(), (int) blob.getSize()));
    // The same processor held program 6 a moment ago, so -1 shows that restoring a user preset's
    // state clears the factory number.
    EXPECT_EQ (p.getCurrentProgram(), -1);
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 2.0f);

    run = render ({ "--preset", "14", "--demo-input", "0.3", "--tail", "0", file ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (file ("out.wav").existsAsFile());
}

TEST_F (RendererPresets, ErrorsAreOneLineAndFail)
{
    file ("junk.state").replaceWithText ("not a state");
    // Well-formed XML with the wrong root element, so it has to be turned down for its content and
    // not for its syntax.
    file ("junk.vrig").replaceWithText ("<Other/>");
    // Nested deeply enough to overflow the parser's stack, were it parsed.
    const auto deep = "<VelmorRigmont>" + juce::String::repeatedString ("<a>", 100000) + "</VelmorRigmont>";
    file ("deep.vrig").replaceWithText (deep);
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        // The state form puts two integers before the text, the second being the text's length in
        // bytes. The same deep text thus arrives through --state as well as through --preset.
        out.writeInt ((int) deep.getNumBytesAsUTF8());
        out << deep;
        file ("deep.state").replaceWithData (blob.getData(), blob.getSize());
    }
    // 16 is one past the last factory number. Other cases give an option without its value, a
    // folder where a file belongs, and a preset name of nothing but spaces.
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
        // A crash would also give a non-zero exit code. Requiring exactly one line with the
        // program's prefix tells a deliberate refusal from a crash, and silence fails too, since
        // empty output counts as zero lines.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("rigmont-render: ")) << run.output;
    }
}

TEST_F (RendererPresets, SetOutsideTheRangeIsClampedWithOneWarningEach)
{
    // set is passed to --set as typed, id is the parameter read back afterwards, and stored is the
    // value the saved state must hold.
    struct Case
    {
        const char* set;
        const char* id;
        float stored;
        bool warns;
    };
    // A choice can be given by number or by name: drvType=Fuzz is stored as 2, while drvType=9
    // comes down to 3, the top of its range.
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
        // The cases share one file name. Deleting it first means a run that saves nothing fails at
        // the load below instead of passing on the previous case's state.
        state.deleteFile();
        const auto run = render ({ "--set", c.set, "--save-state", state.getFullPathName() });
        // A value outside the range is a warning and not an error, so the run still succeeds and
        // saves.
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        if (c.warns)
        {
            ASSERT_EQ (lines.size(), 1) << run.output;
            EXPECT_TRUE (lines[0].startsWith ("rigmont-render: warning: " + juce::String (c.set) + " is outside "))
                << lines[0];
            // For inGain=40 the line must end in "; clamped to 24". The cast drops decimals, so a
            // warning case needs a whole-number limit: 0.5 would be looked for as 0.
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

namespace
{
// The processor a saved state restores.
std::unique_ptr<RigmontProcessor> restored (const juce::File& state)
{
    juce::MemoryBlock blob;
    auto p = std::make_unique<RigmontProcessor>();
    // An unreadable file and a refused state both give nullptr, so callers check the pointer
    // before using it. The restore is tried only once the file has been read.
    if (! state.loadFileAsData (blob) || ! p->restoreState (blob.getData(), (int) blob.getSize()))
        return nullptr;
    return p;
}
} // namespace

// ampGain works as a label for each user preset: "My Lead" ends at 4 after its replacement,
// "Thrash Rhythm" has 1 and "6" has 2. The value found in a saved state then tells which preset
// was loaded.
TEST_F (RendererPresets, UserPresetsGoByNameAndASharedNameSaysWhichItMeans)
{
    // Saving says where, and says so when it replaces a preset.
    auto run = runRenderer ({ "--set", "ampGain=3", "--save-preset", "My Lead" }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto myLead = RigmontProcessor::presetsFolder().getChildFile ("My Lead.vrig");
    EXPECT_EQ (run.output.trimEnd(), "saved the preset 'My Lead' as " + myLead.getFullPathName());
    run = runRenderer ({ "--set", "ampGain=4", "--save-preset", "My Lead" }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.trimEnd(),
               "saved the preset 'My Lead' as " + myLead.getFullPathName()
                   + ", replacing the user preset of that name");

    // User presets named like a factory preset and like a factory number.
    ASSERT_EQ (render ({ "--set", "ampGain=1", "--save-preset", "Thrash Rhythm" }).exitCode, 0);
    ASSERT_EQ (render ({ "--set", "ampGain=2", "--save-preset", "6" }).exitCode, 0);

    struct Case
    {
        const char* preset;
        int program;      // 6 is Thrash Rhythm, -1 a user preset
        float ampGain;    // for a user preset
        const char* note; // what the renderer notes, or nullptr
    };
    // A bare name or number shared by both kinds means the factory preset and earns a note; a
    // user: or factory: prefix settles it silently. Letter case does not matter, in the user:
    // prefix either. The 0.0f in factory rows is a filler that is not compared.
    const Case cases[] {
        { "My Lead", -1, 4.0f, nullptr },
        { "my lead", -1, 4.0f, nullptr },
        { "USER:my lead", -1, 4.0f, nullptr },
        { "Thrash Rhythm", 6, 0.0f,
          "'Thrash Rhythm' names a factory preset and a user preset; this is the factory one (--preset \"user:Thrash "
          "Rhythm\" is the user's)" },
        { "user:Thrash Rhythm", -1, 1.0f, nullptr },
        { "factory:Thrash Rhythm", 6, 0.0f, nullptr },
        { "6", 6, 0.0f, "'6' is factory preset number 6; the user preset of that name is --preset \"user:6\"" },
        { "user:6", -1, 2.0f, nullptr },
        { "factory:6", 6, 0.0f, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto state = file ("chosen.state");
        run = render ({ "--preset", c.preset, "--save-state", state.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The whole output is compared, so a case without a note must print nothing at all.
        EXPECT_EQ (run.output.trimEnd(),
                   c.note == nullptr ? juce::String() : "rigmont-render: note: " + juce::String (c.note));
        const auto p = restored (state);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getCurrentProgram(), c.program);
        if (c.program < 0)
        {
            EXPECT_FLOAT_EQ (valueOf (*p, "ampGain"), c.ampGain);
        }
    }

    // The list gives what --preset takes for a preset its name alone does not reach.
    run = render ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto folder = RigmontProcessor::presetsFolder();
    // The extra field appears only where the bare name would reach a factory preset. contains
    // compares whole lines, so "My Lead" fails if anything follows its path.
    for (const auto& [name, argument] :
         { std::pair { "My Lead", "" }, std::pair { "Thrash Rhythm", "\tuser:Thrash Rhythm" },
           std::pair { "6", "\tuser:6" } })
    {
        const auto line = "user\t" + juce::String (name) + "\t"
            + folder.getChildFile (juce::String (name) + ".vrig").getFullPathName() + argument;
        EXPECT_TRUE (juce::StringArray::fromLines (run.output).contains (line)) << line << "\n" << run.output;
    }

    // A prefix narrows both the search and the message: "user:Nope" speaks of user presets alone,
    // while "Nope" speaks of both kinds.
    const std::pair<const char*, const char*> unknown[] {
        { "user:Nope", "--preset: no user preset named 'Nope' (see --list-presets)" },
        { "factory:Nope", "--preset: no factory preset named 'Nope' (see --list-presets)" },
        { "Nope", "--preset: 'Nope' not found among the factory and user presets (see --list-presets)" },
        { "16", "--preset: no factory preset number 16 (0..15)" },
    };
    for (const auto& [preset, said] : unknown)
    {
        run = render ({ "--preset", preset, "--save-state", file ("never.state").getFullPathName() });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_EQ (run.output.trimEnd(), "rigmont-render: " + juce::String (said));
    }
    // A preset that cannot be found must stop the run before it writes the state.
    EXPECT_FALSE (file ("never.state").exists());
}

// Names go by their letters whatever their case, as --preset finds them: a
// save in other letters replaces the preset, and says so.
TEST_F (RendererPresets, SavingANameInOtherLettersReplacesThatPreset)
{
    ASSERT_EQ (render ({ "--set", "ampGain=3", "--save-preset", "My Lead" }).exitCode, 0);
    const auto run = runRenderer ({ "--set", "ampGain=6", "--save-preset", "MY LEAD" }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.trimEnd().endsWith (", replacing the user preset of that name")) << run.output;

    const auto list = render ({ "--list-presets" });
    juce::StringArray users;
    // Factory rows begin with their number, so this prefix picks out the user rows.
    for (const auto& line : juce::StringArray::fromLines (list.output.trimEnd()))
        if (line.startsWith ("user\t"))
            users.add (line);
    // One row shows that the file under the old spelling is gone, even on a file system that would
    // keep "My Lead" and "MY LEAD" side by side. The row must carry the newer spelling.
    ASSERT_EQ (users.size(), 1) << list.output;
    EXPECT_TRUE (users[0].startsWith ("user\tMY LEAD\t")) << users[0];
    const auto state = file ("chosen.state");
    ASSERT_EQ (render ({ "--preset", "my lead", "--save-state", state.getFullPathName() }).exitCode, 0);
    const auto p = restored (state);
    ASSERT_NE (p, nullptr);
    EXPECT_FLOAT_EQ (valueOf (*p, "ampGain"), 6.0f);
}

TEST_F (RendererPresets, APresetIsSavedOverTheOneItLoadedButNeverOverAnotherFile)
{
    ASSERT_EQ (render ({ "--set", "ampGain=3", "--save-preset", "Mine" }).exitCode, 0);
    // Loading a preset and saving over it in one run is allowed. The file must then hold both the
    // 3 it had and the new ampBass of 9, so the load has to finish before the save begins.
    auto run = render ({ "--preset", "Mine", "--set", "ampBass=9", "--save-preset", "Mine", "--save-state",
                         file ("after.state").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto mine = RigmontProcessor::presetsFolder().getChildFile ("Mine.vrig");
    RigmontProcessor p;
    ASSERT_TRUE (p.loadUserPreset (mine));
    EXPECT_FLOAT_EQ (valueOf (p, "ampGain"), 3.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "ampBass"), 9.0f);

    // Taken before the refused run, which would otherwise put a state, or a preset without the
    // values above, into this file. Equal text afterwards shows the clash is noticed before either
    // save is written.
    const auto before = mine.loadFileAsString();
    run = render ({ "--save-preset", "Mine", "--save-state", mine.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (run.output.trimEnd(),
               "rigmont-render: --save-state: " + mine.getFullPathName()
                   + " is the same file as the --save-preset; choose another file");
    EXPECT_EQ (mine.loadFileAsString(), before);
}

// What Windows hands a program as its arguments is UTF-16; the ANSI copy
// of them loses every character outside its code page.
TEST_F (RendererPresets, PathsAndPresetNamesKeepEveryCharacter)
{
    // Written as UTF-8 bytes and converted explicitly, so the result does not depend on the
    // encoding the compiler assumes. The spaces also check that a name stays a single argument.
    const auto name = juce::String::fromUTF8 ("Lead \xc3\x9c \xe6\x97\xa5\xe6\x9c\xac");
    const auto folder = home.folder.getChildFile (juce::String::fromUTF8 ("\xc3\x9c \xe6\x97\xa5\xe6\x9c\xac"));
    ASSERT_TRUE (folder.createDirectory());
    const auto input = writeSineFile (folder.getChildFile (name + ".wav"), 220.0, 48000.0, 0.1);

    auto run = runRenderer ({ "--set", "ampGain=6.5", "--save-preset", name }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("'" + name + "'")) << run.output;
    run = render ({ "--list-presets" });
    EXPECT_TRUE (run.output.contains ("user\t" + name + "\t")) << run.output;

    // One run carries these characters by four routes: the preset name, the input path, the output
    // path and the state path.
    const auto out = folder.getChildFile (name + " out.wav"), state = folder.getChildFile (name + ".state");
    run = render ({ "--preset", name, "--tail", "0", input.getFullPathName(), out.getFullPathName(), "--save-state",
                    state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (out.existsAsFile());
    const auto p = restored (state);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getCurrentPresetName(), name);
    EXPECT_FLOAT_EQ (valueOf (*p, "ampGain"), 6.5f);
}

// A state or preset whose files are away renders with the built-in sound,
// says which files are missing, and its saves name them as they were.
TEST_F (RendererPresets, SavesKeepFilesThatAreAway)
{
    // The two arrays run in parallel: files[i] is the path stored under attributes[i]. The files
    // are never created.
    const juce::File files[] = { file ("Greenback.wav"), file ("V30.wav"), file ("Plexi.nam") };
    const char* const attributes[] = { "irA", "irB", "capture" };
    {
        RigmontProcessor p;
        // The paths are written into the state's XML and packed again, so the state can name files
        // that do not exist.
        auto xml = xmlOf (saveState (p));
        for (int i = 0; i < 3; ++i)
            xml->setAttribute (attributes[i], files[i].getFullPathName()); // none of them is there
        const auto blob = blobOf (*xml);
        file ("away.state").replaceWithData (blob.getData(), blob.getSize());
    }
    // A .vrig preset is plain XML text, while a state has to be unpacked by xmlOf first. ASSERT_NE
    // leaves only this lambda when it fails, and the test goes on to its next step.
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

    // A second generation: the names went from state to preset and now go from preset to state,
    // and must still be the full original paths. The same run also renders, so missing files do
    // not prevent sound output.
    run = render ({ "--preset", preset.getFullPathName(), "--save-state", file ("from preset.state").getFullPathName(),
                    "--demo-input", "0.2", "--tail", "0", file ("away.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Not found: Greenback.wav")) << run.output;
    expectNamesAll (file ("from preset.state"));
    EXPECT_TRUE (file ("away.wav").existsAsFile());
}
