// The tuner panel on a real processor: tones pushed into the processor's
// input tap 16 ms per tick, as the audio thread does, and what the screen
// then shows: note, readout, colour, needle, the mute warning.
#include "EditorTestSupport.h"
#include "RepaintRecorder.h"

#include "editor/LevelMeters.h"
#include "editor/Palette.h"
#include "editor/TunerPanel.h"
#include "engine/Xorshift.h"
#include "support/CaptureTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace vrig;
using namespace vrig::test;

namespace
{
constexpr double twoPi = 6.283185307179586;

// A fraction of a note is cents, so 45.0 gives 440 * 2^-2 = 110 Hz and 45.02 the same A2 two cents
// sharp.
double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

class TunerPanelTest : public ::testing::Test
{
protected:
    // Declared before the panel, which is built on it, so that it is made first and destroyed
    // last.
    RigmontProcessor processor;
    TunerPanel panel { processor };
    // Carried over from one tone to the next, so a change of pitch continues the wave without a
    // jump that would sound like a click.
    double phase = 0.0;
    int ticks = 0; // since the panel was made; every third one runs a detection

    void SetUp() override { panel.setBounds (0, 0, 396, 278); }

    // One tick's worth of samples from `next`, then the tick.
    bool tick (const std::function<float()>& next)
    {
        // The count is cut to a whole number: 768 samples at 48 kHz, 705 at 44.1 kHz.
        std::vector<float> block ((size_t) (0.016 * processor.getPublishedSampleRate()));
        for (auto& v : block)
            v = next();
        processor.getInputTap().push (block.data(), (int) block.size());
        ++ticks;
        // The tests read this result as whether the tick asked for a repaint.
        return panel.tunerUpdate();
    }

    // The count is in ticks, not samples: 30 of them are 0.48 s of sound and hold ten detections.
    void playTone (double frequency, int count)
    {
        const double step = twoPi * frequency / processor.getPublishedSampleRate();
        for (int i = 0; i < count; ++i)
            tick ([&] {
                // Wrapping at each sample keeps the phase small, so its precision does not fall as
                // the tone goes on.
                phase = std::fmod (phase + step, twoPi);
                return 0.3f * (float) std::sin (phase);
            });
    }

    bool silentTick()
    {
        return tick ([] { return 0.0f; });
    }
};

TEST_F (TunerPanelTest, ShowsNoteCentsColourAndNeedleOfWhatIsPlayed)
{
    struct Case
    {
        double cents;
        juce::Colour colour;
        // Starts at the gap after the frequency, so the match covers the sign and all the digits:
        // +12 ct cannot pass for +2 ct.
        const char* readoutEnd;
        const char* spoken;
    };
    const Case cases[] = {
        { 2.0, Palette::teal, "    +2 ct", "A2, +2 cents" },
        { -8.0, Palette::yellow, "    -8 ct", "A2, -8 cents" },
        { -20.0, Palette::red, "    -20 ct", "A2, -20 cents" },
    };
    const auto scale = TunerPanel::layoutFor (panel.getWidth(), panel.getHeight()).scale.toFloat();
    // The scale runs from -50 to +50 cents, so its 372 pixels give 3.72 per cent.
    const float pixelsPerCent = scale.getWidth() / 100.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cents);
        // All the offsets stay well within half a semitone of note 45, so the name must remain A2
        // while the colour, readout and needle change.
        const double frequency = midiToHz (45.0 + c.cents / 100.0);
        playTone (frequency, 30);
        ASSERT_TRUE (panel.hasNote());
        EXPECT_EQ (panel.getNoteText(), "A2");
        // The number is parsed from the start of the text and has one decimal. Rounding can take
        // 0.05 Hz of the tolerance, which leaves about 0.1 Hz for the detection itself.
        EXPECT_NEAR (panel.getReadoutText().getDoubleValue(), frequency, 0.15) << panel.getReadoutText();
        EXPECT_TRUE (panel.getReadoutText().endsWith (c.readoutEnd)) << panel.getReadoutText();
        EXPECT_EQ (panel.getNoteColour(), c.colour);
        EXPECT_EQ (panel.getAccessibleValueText(), c.spoken);

        const auto needle = panel.getNeedleBounds();
        // The needle may be off by one cent's width. For +2 cents it belongs at 198 + 2 * 3.72 =
        // 205.44, give or take 3.72 pixels.
        EXPECT_NEAR (needle.getCentreX(), scale.getCentreX() + (float) c.cents * pixelsPerCent, pixelsPerCent);
        EXPECT_FLOAT_EQ (needle.getCentreY(), scale.getCentreY());
        // With the centres level, the extra 8 pixels stand out as 4 above and 4 below the scale.
        EXPECT_FLOAT_EQ (needle.getHeight(), scale.getHeight() + 8.0f);
    }
}

TEST_F (TunerPanelTest, ColourReadoutAndNeedleRules)
{
    struct ColourCase
    {
        bool found;
        float cents;
        juce::Colour colour;
    };
    // The values sit on either side of the limits: teal ends just before 3 cents and yellow just
    // before 15, with both limits belonging to the next colour and the sign making no difference.
    const ColourCase colours[] = { { true, 2.9f, Palette::teal },
                                   { true, -2.9f, Palette::teal },
                                   { true, 3.0f, Palette::yellow },
                                   { true, -14.9f, Palette::yellow },
                                   { true, 15.0f, Palette::red },
                                   { true, -49.0f, Palette::red },
                                   { false, 0.0f, Palette::dimText.withAlpha ((juce::uint8) 102) } };
    for (const auto& c : colours)
        EXPECT_EQ (TunerPanel::noteColour (c.found, c.cents), c.colour) << c.cents;

    // The readout does not stop at 50 cents as the needle does, so +70 is printed in full.
    EXPECT_EQ (TunerPanel::readoutText (true, 440.04f, 70.0f), "440.0 Hz    +70 ct");
    // An offset that rounds to zero must read +0, never -0, while -0.6 rounds away to -1.
    EXPECT_EQ (TunerPanel::readoutText (true, 82.46f, -0.4f), "82.5 Hz    +0 ct");
    EXPECT_EQ (TunerPanel::readoutText (true, 82.46f, -0.6f), "82.5 Hz    -1 ct");
    // Without a note the frequency passed in is ignored and the prompt takes its place.
    EXPECT_EQ (TunerPanel::readoutText (false, 440.0f, 0.0f), "play a single note");

    // Beyond 50 cents the needle stays pinned to the scale's ends.
    const juce::Rectangle<int> scale (12, 87, 372, 12);
    struct NeedleCase
    {
        float cents, x;
    };
    // Position is the scale's centre plus 3.72 pixels per cent: -20 gives 198 - 74.4 = 123.6, and
    // 50 gives 198 + 186 = 384, the right end.
    const NeedleCase needles[] = { { 0.0f, 198.0f },  { 50.0f, 384.0f },  { 70.0f, 384.0f },
                                   { -50.0f, 12.0f }, { -400.0f, 12.0f }, { -20.0f, 123.6f } };
    for (const auto& n : needles)
        EXPECT_NEAR (TunerPanel::needleX (scale, n.cents), n.x, 1e-3f) << n.cents;
}

// A detection runs every third tick, so 27 ticks are nine detections without a note: the first
// eight leave the display alone and the ninth clears it.
TEST_F (TunerPanelTest, KeepsTheNoteThroughEightMissesAndDropsItTwentySevenTicksAfterTheLast)
{
    playTone (midiToHz (40.0), 30);
    ASSERT_EQ (panel.getNoteText(), "E2");

    // Detections can stay valid for a while after the tone stops, because the analysis still holds
    // some of it. The count therefore starts at the last valid detection, not at the first silent
    // tick.
    int lastDetection = 0, droppedAt = 0;
    // The limit of 200 ticks ends the loop even if the note is never dropped; droppedAt is then
    // still 0 and the check on the difference fails.
    while (droppedAt == 0 && ticks < 200)
    {
        silentTick();
        // Looked at only on ticks that run a detection, so the mark is the tick that made the
        // result and not a later one that sees it again.
        if (ticks % TunerAnalysis::ticksPerDetection == 0 && panel.getAnalysis().lastDetection().valid)
            lastDetection = ticks;
        if (! panel.hasNote())
            droppedAt = ticks;
        else
            EXPECT_EQ (panel.getNoteText(), "E2");
    }
    // Without a valid detection after the tone the difference below would be counted from tick 0
    // and mean nothing.
    ASSERT_GT (lastDetection, 0);
    EXPECT_EQ (droppedAt - lastDetection, 27);
    EXPECT_EQ (panel.getNoteText(), "--");
    EXPECT_EQ (panel.getReadoutText(), "play a single note");
    EXPECT_TRUE (panel.getNeedleBounds().isEmpty());
    EXPECT_EQ (panel.getAccessibleValueText(), "no note");
}

TEST_F (TunerPanelTest, RepaintsForTheMuteAndTheAmpModelButNotForSilence)
{
    silentTick(); // the first look always draws
    // These are ticks 2 to 7, so detections run at 3 and 6, and finding nothing again must not
    // cause a repaint.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE (silentTick());

    // Each switch of the mute costs one repaint: the tick that notices it returns true and the
    // next one false.
    processor.setTunerMuted (true);
    EXPECT_TRUE (silentTick());
    EXPECT_TRUE (panel.showsOutputMuted());
    EXPECT_FALSE (silentTick());
    processor.setTunerMuted (false);
    EXPECT_TRUE (silentTick());
    EXPECT_FALSE (panel.showsOutputMuted());

    setParameter (processor, "ampModel", 5.0f);
    EXPECT_TRUE (silentTick());
    EXPECT_EQ (panel.getAmpModel(), 5);
    EXPECT_TRUE (panel.getAmpDescription().startsWith ("Bass amp"));
}

// While a note plays the panel asks for the reading's rows only, above the
// divider, and they hold the needle's old and new place (with a pixel of
// edge smoothing) and the note and readout rows whenever their text or
// colour changed; when the amp model changes it asks for everything.
TEST_F (TunerPanelTest, ANotePlayingRepaintsTheReadingAndEverythingThatMovedInIt)
{
    RepaintRecorder recorder (panel);
    // Uses up the first draw, which covers more than the reading, before the recorder is cleared.
    silentTick();
    recorder.clear();
    const auto layout = TunerPanel::layoutFor (panel.getWidth(), panel.getHeight());
    const auto needleArea = [&] {
        const auto needle = panel.getNeedleBounds();
        // An absent needle must stay an empty rectangle: expanding it would make a 2 by 2 area at
        // the corner that nobody has to repaint.
        return needle.isEmpty() ? juce::Rectangle<int>() : needle.getSmallestIntegerContainer().expanded (1);
    };
    const auto words = [&] {
        return panel.getNoteText() + "|" + panel.getReadoutText() + "|" + panel.getNoteColour().toString();
    };
    int readingTicks = 0, needleMoves = 0;
    // The notes differ in name and in offset (0, +30, 0 and -20 cents), so both the words and the
    // needle have to change along the way.
    for (const double note : { 40.0, 45.3, 52.0, 47.8 })
    {
        const double step = twoPi * midiToHz (note) / processor.getPublishedSampleRate();
        for (int t = 0; t < 30; ++t)
        {
            // Taken before the tick, since the panel gives only its current state afterwards.
            const auto needleBefore = needleArea();
            const auto wordsBefore = words();
            tick ([&] {
                phase = std::fmod (phase + step, twoPi);
                return 0.3f * (float) std::sin (phase);
            });
            const auto& asked = recorder.asked();
            if (! asked.isEmpty())
            {
                ++readingTicks;
                EXPECT_LT (asked.getBounds().getBottom(), layout.divider.getY()) << note << " " << t;
            }
            if (needleArea() != needleBefore)
            {
                ++needleMoves;
                // The old place has to be repainted to erase the needle and the new one to draw
                // it. Either is empty when no note was shown at that moment.
                for (const auto& needle : { needleBefore, needleArea() })
                {
                    if (! needle.isEmpty())
                    {
                        EXPECT_TRUE (asked.containsRectangle (needle.getIntersection (panel.getLocalBounds())))
                            << note << " " << t;
                    }
                }
            }
            if (words() != wordsBefore)
            {
                for (const auto& row : { layout.noteName, layout.readout })
                    EXPECT_TRUE (asked.containsRectangle (row)) << note << " " << t;
            }
            // Cleared on every tick, so a request from an earlier tick cannot cover for one that
            // is missing now.
            recorder.clear();
        }
    }
    // The checks in the loop run only when something was asked for or moved, so these counts make
    // sure they did run.
    EXPECT_GT (readingTicks, 10);
    EXPECT_GT (needleMoves, 4);

    setParameter (processor, "ampModel", 5.0f);
    playTone (110.0, 3);
    EXPECT_EQ (recorder.asked().getBounds(), panel.getLocalBounds());
}

// What plays in place of the amp is described under the divider: every
// capture loaded, stepped to or cleared, and every source switch, asks for
// those rows again.
TEST_F (TunerPanelTest, EveryChangeOfWhatPlaysRepaintsTheAmpDescription)
{
    // Only the unused path is wanted from this; a directory is made there for the captures, and
    // the test deletes it with its contents at the end.
    juce::TemporaryFile holder;
    const auto folder = holder.getFile();
    folder.createDirectory();
    const auto first = writeCapture (folder.getChildFile ("First.nam"), 48000.0, R"({"gear_make": "Vox"})");
    const auto second = writeCapture (folder.getChildFile ("Second.nam"), 44100.0);

    RepaintRecorder recorder (panel);
    silentTick();
    const auto layout = TunerPanel::layoutFor (panel.getWidth(), panel.getHeight());
    const auto rows =
        layout.ampKind.getUnion (layout.ampName).getUnion (layout.ampReference).getUnion (layout.ampDescription);
    // The order matters, as each change starts from what the last one left: the source can only be
    // switched to and fro with a visible effect while a capture is loaded, so clearing comes last.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "load", [&] { processor.loadCapture (first); } },
        { "step", [&] { processor.loadCapture (second); } },
        { "source to the model", [&] { setParameter (processor, "ampSource", 0.0f); } },
        { "source to the capture", [&] { setParameter (processor, "ampSource", 1.0f); } },
        { "clear", [&] { processor.clearCapture(); } },
    };
    for (const auto& [name, change] : changes)
    {
        const auto before = panel.getAmpText();
        recorder.clear();
        change();
        EXPECT_TRUE (silentTick()) << name;
        // Joined because a change may alter just one of the two texts.
        EXPECT_NE (panel.getAmpText().name + panel.getAmpText().reference, before.name + before.reference) << name;
        EXPECT_TRUE (recorder.asked().containsRectangle (rows)) << name;
        recorder.clear();
        // A second tick with nothing new must stay quiet, so each change is drawn once and not on
        // every tick.
        EXPECT_FALSE (silentTick()) << name;
    }
    folder.deleteRecursively();
}

TEST_F (TunerPanelTest, BadInputGivesNoReading)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The fixed seed repeats the same noise on every run. Both noise cases hold it by reference,
    // so the second continues the sequence where the first stopped.
    Xorshift32 random (7);
    struct Case
    {
        const char* what;
        std::function<float()> next;
    };
    const Case cases[] = {
        { "NaN", [=] { return nan; } },
        { "infinity", [=] { return inf; } },
        { "full-scale noise", [&] { return random.nextUniform() < 0.5f ? -1.0f : 1.0f; } },
        { "uniform noise", [&] { return 2.0f * random.nextUniform() - 1.0f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int i = 0; i < 40; ++i)
        {
            tick (c.next);
            // Checked after each tick, because a false reading that came and went would not show
            // at the end.
            ASSERT_FALSE (panel.hasNote()) << panel.getReadoutText();
        }
        EXPECT_EQ (panel.getNoteText(), "--");
        // Checked after the NaN and infinity cases too, whose samples must not find their way into
        // the needle's value.
        EXPECT_TRUE (std::isfinite (panel.getAnalysis().displayedCents()));
    }
    // And a real note still reads afterwards.
    playTone (midiToHz (52.0), 30);
    EXPECT_EQ (panel.getNoteText(), "E3");
}

TEST_F (TunerPanelTest, ScreenReadersHearTheReadings)
{
    EXPECT_TRUE (panel.getWantsKeyboardFocus());
    // Made once and kept: the later checks expect this same handler to give the panel's current
    // texts, not those from when it was created.
    const auto tuner = panel.createAccessibilityHandler();
    ASSERT_NE (tuner->getValueInterface(), nullptr);
    EXPECT_EQ (tuner->getTitle(), "Tuner");
    EXPECT_EQ (tuner->getValueInterface()->getCurrentValueAsString(), "no note");
    EXPECT_EQ (tuner->getDescription(), "Guitar amp Brit 800, voiced after the Marshall JCM800 2203");
    playTone (midiToHz (57.0), 30);
    EXPECT_EQ (tuner->getValueInterface()->getCurrentValueAsString(), "A3, +0 cents");
    processor.setTunerMuted (true);
    // No tick runs after the mute is set, so the description has to reflect it without waiting for
    // the panel's next update.
    EXPECT_TRUE (tuner->getDescription().startsWith ("Output muted. Guitar amp"));
}

TEST_F (TunerPanelTest, LayoutStaysInsideThePanelAtAnySize)
{
    // At this size the margins are 12 pixels at the sides, and note name and readout share the
    // row: 120 + 252 = 372.
    const auto design = TunerPanel::layoutFor (396, 278);
    EXPECT_EQ (design.header, juce::Rectangle<int> (12, 8, 372, 16));
    EXPECT_EQ (design.noteName, juce::Rectangle<int> (12, 24, 120, 58));
    EXPECT_EQ (design.readout, juce::Rectangle<int> (132, 24, 252, 58));
    EXPECT_EQ (design.scale, juce::Rectangle<int> (12, 87, 372, 12));
    EXPECT_EQ (design.divider, juce::Rectangle<int> (12, 109, 372, 1));
    EXPECT_EQ (design.ampKind.getY(), 117);
    EXPECT_EQ (design.ampDescription, juce::Rectangle<int> (12, 177, 372, 48));

    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 30, 10 }, { 396, 60 }, { 396, 120 }, { 2000, 1500 } })
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        const auto l = TunerPanel::layoutFor (w, h);
        for (const auto& r : { l.header, l.noteName, l.readout, l.scale, l.divider, l.ampKind, l.ampName,
                               l.ampReference, l.ampDescription })
        {
            EXPECT_GE (r.getWidth(), 0);
            EXPECT_GE (r.getHeight(), 0);
            // Rows end 8 pixels above the bottom edge, at 52 for a height of 60. Below a height of
            // 16 the limit stays at 8, the top margin, where collapsed rows may lie.
            EXPECT_LE (r.getBottom(), juce::jmax (8, h - 8));
        }
    }
}

// Both displays of this corner of the panel, held note and mute on, painted
// at sizes a host may squeeze them to.
TEST_F (TunerPanelTest, DisplaysPaintAtAnySize)
{
    // No tick follows this, so the note cannot time out while the sizes are tried.
    playTone (midiToHz (69.3), 30);
    processor.setTunerMuted (true);
    LevelMeters meters;
    meters.update (0.5f, 1.0f, 30.0f);

    for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 3, 500 }, { 500, 3 }, { 60, 20 }, { 2000, 1500 } })
        for (juce::Component* display : { (juce::Component*) &panel, (juce::Component*) &meters })
        {
            display->setBounds (0, 0, w, h);
            // The image is at least 1 by 1 even for an empty component, since there must be
            // something to draw on.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
            juce::Graphics g (image);
            display->paintEntireComponent (g, true);
        }
    // Shows that the paints above were of a held note and not of the idle prompt.
    EXPECT_TRUE (panel.hasNote());
}
} // namespace
