// rigmont-render's pictures of the editor: --snapshot, --snapshot-size,
// --page and --layout, run as a user runs them.
#include "support/RenderFolderTest.h"
#include "support/RenderProgram.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

using namespace vrig::test;

namespace
{
// Drives the renderer through its command line and judges it by exit code, printed output and the
// files left in the test's folder. Pictures are decoded again to check format and size, while
// layouts are parsed as JSON, searched by id with find and turned into rectangles with boundsOf.
// Where a run should succeed, its exit code is asserted before its files are read, so a failed run
// reports its own output rather than a missing file. What find returns points into the parsed
// layout, so a test keeps that layout in a local while it uses the items.
class RendererSnapshot : public vrig::test::RenderFolderTest
{
protected:
    // A missing or malformed file gives a void var rather than an exception, so the failure shows
    // up later, as a "components" that is no array.
    juce::var readLayout (const juce::File& json) const { return juce::JSON::parse (json.loadFileAsString()); }

    // Scans in list order and returns the first item with this id, or null when there is none. The
    // pointer is borrowed from the array that layout holds.
    static const juce::var* find (const juce::var& layout, const juce::String& id)
    {
        // getArray is null for anything but an array, so a layout that failed to parse ends in the
        // null return below.
        if (auto* list = layout["components"].getArray())
            for (auto& item : *list)
                if (item["id"].toString() == id)
                    return &item;
        return nullptr;
    }

    static juce::Rectangle<int> boundsOf (const juce::var& item)
    {
        // A missing property converts to 0, so an item without bounds comes out as an empty
        // rectangle at the origin and fails the comparison.
        return { (int) item["x"], (int) item["y"], (int) item["width"], (int) item["height"] };
    }
};
} // namespace

TEST_F (RendererSnapshot, PicturesTheWindowAndListsThePanelWithoutRendering)
{
    const auto run = runRenderer (
        { "--snapshot", file ("editor.png").getFullPathName(), "--layout", file ("layout.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (file ("editor.png"));
    ASSERT_TRUE (image.isValid());
    // With no --snapshot-size the picture is 1440 by 780; the other tests ask for 720x390, exactly
    // half of it.
    EXPECT_EQ (image.getWidth(), 1440);
    EXPECT_EQ (image.getHeight(), 780);

    const auto layout = readLayout (file ("layout.json"));
    ASSERT_TRUE (layout["components"].isArray());
    // The terms add up to 156. A control added to or removed from the panel changes the term of
    // its group, in the order the comment names them.
    EXPECT_EQ (layout["components"].getArray()->size(),
               1 + 2 + 9 + 5 + 4 + 16 + 111 + 3 + 5); // box, SAVE and TUNER, the header's other buttons
                                                      // (previous, next, undo, redo, A, B, two copies, MIDI),
                                                      // displays, pages, sections, parameters, loaders, bands

    const auto* drive = find (layout, "Drive");
    ASSERT_NE (drive, nullptr);
    EXPECT_EQ ((*drive)["kind"].toString(), "section");
    // The bottom edge is 430 + 338 = 768, 12 pixels above the foot of the 780 pixel picture.
    EXPECT_EQ (boundsOf (*drive), juce::Rectangle<int> (714, 430, 275, 338));
    EXPECT_TRUE ((bool) (*drive)["visible"]);

    const auto* gain = find (layout, "ampGain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ ((*gain)["kind"].toString(), "knob");
    EXPECT_EQ ((*gain)["section"].toString(), "Amp Head");
    EXPECT_EQ (boundsOf (*gain), juce::Rectangle<int> (156, 494, 96, 135));
    // Components on hidden pages are still listed with their bounds; only this flag tells them
    // apart.
    EXPECT_FALSE ((bool) (*gain)["visible"]); // the amp page is not shown

    // The first entry spells out std::pair to fix the element type; the plain braces after it then
    // convert to the same pair of C strings.
    for (auto [id, kind] : { std::pair { "ChainStrip", "display" },
                             { "SAVE", "button" },
                             { "limOn", "pill" },
                             { "revOn", "switch" },
                             { "drvType", "choice" },
                             { "geq2", "fader" },
                             { "presetBox", "combo" } })
    {
        const auto* item = find (layout, id);
        ASSERT_NE (item, nullptr) << id;
        EXPECT_EQ ((*item)["kind"].toString(), kind) << id;
    }
}

TEST_F (RendererSnapshot, PageSizeAndEarlierOptionsShowInThePictureAndTheList)
{
    const auto run = runRenderer ({ "--set", "dlySync=1/4", "--set", "drvOn=1", "--page", "effects", "--snapshot-size",
                                    "720x390", "--snapshot", file ("small.png").getFullPathName(), "--layout",
                                    file ("effects.json").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (file ("small.png"));
    // An image that failed to decode has width 0, so this check also catches an unreadable file.
    EXPECT_EQ (image.getWidth(), 720);
    EXPECT_EQ (image.getHeight(), 390);

    const auto layout = readLayout (file ("effects.json"));
    // Reverb and Drive sit on different pages: Drive, visible in the run without --page, must now
    // be hidden.
    EXPECT_TRUE ((bool) (*find (layout, "Reverb"))["visible"]);
    EXPECT_FALSE ((bool) (*find (layout, "Drive"))["visible"]);
    EXPECT_TRUE ((bool) (*find (layout, "EFFECTS"))["visible"]);
    // The delay synced to the tempo leaves its Time knob disabled.
    EXPECT_FALSE ((bool) (*find (layout, "dlyTime"))["enabled"]);
    // Feedback staying enabled shows that the sync disables the Time knob and not the whole delay
    // section.
    EXPECT_TRUE ((bool) (*find (layout, "dlyFeedback"))["enabled"]);
    // Layout bounds are panel pixels whatever the picture's size.
    EXPECT_EQ (boundsOf (*find (layout, "Reverb")), juce::Rectangle<int> (937, 430, 335, 338));
}

TEST_F (RendererSnapshot, TheExtensionPicksPngOrJpeg)
{
    for (const char* name : { "editor.png", "editor.jpg", "editor.JPEG" })
    {
        SCOPED_TRACE (name);
        const auto run = runRenderer ({ "--snapshot", file (name).getFullPathName(), "--snapshot-size", "720x390" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        auto stream = file (name).createInputStream();
        ASSERT_NE (stream, nullptr);
        // The format is recognised from the file's bytes, not its name, and the stream is put back
        // where it was, so decodeImage below can read from the start.
        auto* format = juce::ImageFileFormat::findImageFormatForStream (*stream);
        ASSERT_NE (format, nullptr);
        // endsWith is case-sensitive here, which is enough: only "editor.png" expects PNG, and the
        // upper-case "JPEG" falls to the other branch.
        EXPECT_EQ (format->getFormatName(), juce::String (name).endsWith ("png") ? "PNG" : "JPEG");
        const auto image = format->decodeImage (*stream);
        EXPECT_EQ (image.getWidth(), 720);
        EXPECT_EQ (image.getHeight(), 390);
    }
}

TEST_F (RendererSnapshot, BadValuesFailWithOneLineAndWriteNothing)
{
    const auto target = file ("never.png");
    // 3000x1625 has the same proportions as 1440x780 (780 * 3000 / 1440 = 1625), so its shape
    // cannot be the reason it is refused, unlike 1440x900.
    const juce::StringArray bad[] {
        { "--snapshot", target.getFullPathName(), "--snapshot-size", "100x100" },
        { "--snapshot", target.getFullPathName(), "--snapshot-size", "1440x900" },
        { "--snapshot", target.getFullPathName(), "--snapshot-size", "3000x1625" },
        { "--snapshot", target.getFullPathName(), "--snapshot-size", "wide" },
        { "--snapshot", target.getFullPathName(), "--snapshot-size", "1440x" },
        { "--snapshot", target.getFullPathName(), "--page", "mixer" },
        { "--snapshot", target.getFullPathName(), "--page" },
        { "--snapshot", folder.getChildFile ("missing/folder/x.png").getFullPathName() },
        { "--layout", folder.getChildFile ("missing/folder/x.json").getFullPathName() },
        { "--snapshot", folder.getFullPathName() },
        // One good target and one bad: neither is written.
        { "--snapshot", target.getFullPathName(), "--layout",
          folder.getChildFile ("missing/folder/x.json").getFullPathName() },
        { "--layout", folder.getChildFile ("never.json").getFullPathName(), "--snapshot",
          folder.getChildFile ("missing/folder/x.png").getFullPathName() },
        // Nor is the render.
        { "--demo-input", "1", folder.getChildFile ("never.wav").getFullPathName(), "--snapshot",
          target.getFullPathName(), "--layout", folder.getChildFile ("missing/x.json").getFullPathName() },
    };
    for (const auto& args : bad)
    {
        const auto run = runRenderer (args);
        EXPECT_NE (run.exitCode, 0) << args.joinIntoString (" ");
        // trimEnd drops the final line break, which could otherwise count as a second, empty line.
        EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("rigmont-render: ")) << run.output;
    }
    EXPECT_FALSE (target.exists());
    // Checked once after all the cases, this also covers never.json, never.wav and a "missing"
    // folder created along the way.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0); // no temporary files left
}

// With a picture asked for, the editor is open while the render plays: its
// tuner is the one reading the input, and the picture and the list are taken
// as the input's last samples play.
TEST_F (RendererSnapshot, TheEditorWatchesTheRenderPlay)
{
    // 110 Hz is A2, two octaves below A at 440 Hz, which is the note looked for in the log and in
    // the tuner's state.
    const auto input = writeSineFile (file ("a2.wav"), 110.0, 48000.0, 1.0);
    // The baseline run has no picture or layout, so those options are all that separates it from
    // the watched run.
    const auto plain = runRenderer ({ input.getFullPathName(), "--tuner-log", file ("plain.csv").getFullPathName() });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    const auto watched =
        runRenderer ({ input.getFullPathName(), "--tuner-log", file ("watched.csv").getFullPathName(), "--snapshot",
                       file ("live.png").getFullPathName(), "--layout", file ("live.json").getFullPathName() });
    ASSERT_EQ (watched.exitCode, 0) << watched.output;

    // The log follows the editor's tuner and reads exactly what its own would.
    EXPECT_EQ (file ("watched.csv").loadFileAsString(), file ("plain.csv").loadFileAsString());
    // Two missing or empty logs would also compare equal; finding the note proves that there were
    // readings to compare.
    EXPECT_TRUE (file ("plain.csv").loadFileAsString().contains (",A2,"));

    const auto layout = readLayout (file ("live.json"));
    const auto* tuner = find (layout, "TunerPanel");
    ASSERT_NE (tuner, nullptr);
    EXPECT_TRUE ((*tuner)["state"].toString().startsWith ("A2, ")) << (*tuner)["state"].toString();
    // 20 * log10 (0.4) is about -7.96, which the meter's text shows as -8.
    const auto* meters = find (layout, "LevelMeters");
    ASSERT_NE (meters, nullptr);
    // 0.4 of full scale is -8 dBFS at the input.
    EXPECT_TRUE ((*meters)["state"].toString().startsWith ("Input -8 dB")) << (*meters)["state"].toString();
}
