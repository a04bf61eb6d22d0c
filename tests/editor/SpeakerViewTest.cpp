// The speaker view on a real processor, driven by synthesised mouse, wheel
// and key events: which mic a point picks, the values drags, the wheel and
// the arrow keys write, and that every change reaches the host as exactly
// one gesture.
#include "EditorTestSupport.h"

#include "cabinet/CabinetTables.h"
#include "editor/SpeakerView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Records the gestures and value changes the host would see.
struct HostLog : juce::AudioProcessorListener
{
    // A value event carries no value, so the log shows what changed and in which order, while the
    // tests read the resulting value from the processor.
    struct Event
    {
        char kind; // 'b' begin, 'e' end, 'v' value
        int index;
    };
    std::vector<Event> events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ({ 'v', index });
    }
    // Changes that are not parameter events stay out of the log, so an empty log means no
    // parameter was touched.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'b', index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ({ 'e', index });
    }

    // Counts by kind across all parameters. Which parameter an event belongs to is checked
    // separately, by expectOneGestureOn.
    int count (char kind) const
    {
        return (int) std::count_if (events.begin(), events.end(), [kind] (const Event& e) { return e.kind == kind; });
    }
};

// Each test gets a fresh processor, view and log, so a parameter it does not set stands at its
// default. The view's mouse and key handlers are called directly, without a window or message
// loop, and the results are read back from the processor's parameters and the log.
class SpeakerViewTest : public ::testing::Test
{
protected:
    // Declaration order matters: the view refers to the processor, so the processor must be built
    // first and destroyed last.
    RigmontProcessor processor;
    SpeakerView view { processor };
    HostLog host;

    void SetUp() override
    {
        // The pixel values in GeometryAtTheDesignSize hold for this size; the other tests mostly
        // derive their points from the view's geometry.
        view.setBounds (0, 0, 330, 278);
        processor.addListener (&host);
    }

    // The log is the last member and so is destroyed first. It has to leave the processor here,
    // before the view and processor go, or an event sent during their destruction would reach a
    // dead listener.
    void TearDown() override { processor.removeListener (&host); }

    // Works in the parameter's own units (cm, percent, 0 or 1 for a switch), not in the host's 0
    // to 1 range.
    void set (const char* id, float value) { setParameter (processor, id, value); }
    double value (const char* id) { return parameterValue (processor, id); }
    int indexOf (const char* id) { return parameterOf (processor, id).getParameterIndex(); }

    // Builds a left-button event with both points in the view's coordinates. A press passes the
    // same point twice; a drag keeps downAt at the press while at moves on.
    juce::MouseEvent mouse (juce::Point<float> at, juce::Point<float> downAt, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &view, &view, now, downAt, now, 1, dragged);
    }

    // Press, move to `to` through the midpoint, release.
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        // Two moves rather than one make sure that a drag with several changes still stays inside
        // a single gesture.
        view.mouseDown (mouse (from, from));
        view.mouseDrag (mouse ((from + to) * 0.5f, from, true));
        view.mouseDrag (mouse (to, from, true));
        view.mouseUp (mouse (to, from, true));
    }

    void wheel (juce::Point<float> at, float deltaY)
    {
        // Value initialisation zeroes the other fields, so deltaY is the one amount the view gets
        // to see.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove (mouse (at, at), details);
    }

    // The host saw one begin, changes of that parameter only, and one end.
    void expectOneGestureOn (const char* id)
    {
        // One begin as the first event and one end as the last put each value change between them,
        // and the index check then rules out that the other mic or the other axis moved too.
        const int index = indexOf (id);
        // Guards front() and back() below, which must not be called on an empty vector. A failed
        // ASSERT leaves this helper only; the calling test carries on.
        ASSERT_GE (host.events.size(), 2u) << id;
        EXPECT_EQ (host.count ('b'), 1) << id;
        EXPECT_EQ (host.count ('e'), 1) << id;
        EXPECT_EQ (host.events.front().kind, 'b');
        EXPECT_EQ (host.events.back().kind, 'e');
        for (const auto& e : host.events)
            EXPECT_EQ (e.index, index) << id << " got a change of parameter " << e.index;
    }
};

// Rounds to the 0.1 grid that mouse and wheel values land on: 8.93 becomes 8.9 and 3.162 becomes
// 3.2.
float snapped (float v) { return std::round (v * 10.0f) / 10.0f; }
} // namespace

TEST_F (SpeakerViewTest, GeometryAtTheDesignSize)
{
    // The expectations are written as plain pixels so that they don't repeat the view's own
    // arithmetic.
    const auto g = view.getGeometry();
    EXPECT_EQ (g.rail, juce::Rectangle<float> (288.0f, 42.0f, 28.0f, 214.0f));
    EXPECT_EQ (g.centre, juce::Point<float> (145.0f, 138.0f));
    EXPECT_FLOAT_EQ (g.radius, 104.0f);

    // Mic points: A above and B below the axis, right of the centre.
    set ("micAPos", 100.0f);
    // Position 0 is not the centre itself: a marker stays 4 px out, and 100 % adds 0.9 of the
    // radius, 93.6 px, for 97.6 px in all. The two mics lie 0.22 radians either side of the
    // horizontal axis, so their markers differ even at equal positions.
    set ("micBPos", 0.0f);
    const float rhoA = 0.9f * 104.0f + 4.0f;
    EXPECT_NEAR (view.getMicPoint (0).x, 145.0f + rhoA * std::cos (0.22f), 1e-3);
    EXPECT_NEAR (view.getMicPoint (0).y, 138.0f - rhoA * std::sin (0.22f), 1e-3);
    EXPECT_NEAR (view.getMicPoint (1).x, 145.0f + 4.0f * std::cos (0.22f), 1e-3);
    EXPECT_NEAR (view.getMicPoint (1).y, 138.0f + 4.0f * std::sin (0.22f), 1e-3);

    // Rail handles: 1 cm at the top, 10 cm half way, 100 cm at the bottom.
    for (auto [cm, y] : { std::pair { 1.0f, 42.0f }, { 10.0f, 149.0f }, { 100.0f, 256.0f } })
    {
        // The rail is logarithmic, with y = 42 + 214 * log10 (cm) / 2, so 10 cm gives 42 + 107 =
        // 149.
        set ("micADist", cm);
        set ("micBDist", cm);
        EXPECT_NEAR (view.getRailHandle (0).y, y, 1e-3) << cm;
        EXPECT_NEAR (view.getRailHandle (1).y, y, 1e-3) << cm;
    }
    // The handles sit a quarter and three quarters of the way across the 28 px rail: 288 + 7 and
    // 288 + 21.
    EXPECT_FLOAT_EQ (view.getRailHandle (0).x, 295.0f);
    EXPECT_FLOAT_EQ (view.getRailHandle (1).x, 309.0f);
}

TEST_F (SpeakerViewTest, SmallAndEmptySizesStayFinite)
{
    // Empty, tiny, narrow and flat views. Margins can use up the whole width or height here, so a
    // radius or rail length can reach zero, where an unguarded division would yield NaN.
    for (auto [w, h] : { std::pair { 0, 0 }, { 10, 10 }, { 40, 300 }, { 300, 30 } })
    {
        view.setSize (w, h);
        const auto g = view.getGeometry();
        EXPECT_GE (g.radius, 0.0f) << w << "x" << h;
        EXPECT_GE (g.rail.getWidth(), 0.0f);
        EXPECT_GE (g.rail.getHeight(), 0.0f);
        // A drag with nothing to drag on must not write NaN.
        drag (view.getMicPoint (0), { 5.0f, 5.0f });
        // The rail has its own mapping from pixels to a value, so it needs a drag of its own.
        drag (view.getRailHandle (0), { 5.0f, 5.0f });
        EXPECT_TRUE (std::isfinite (value ("micAPos")));
        EXPECT_TRUE (std::isfinite (value ("micADist")));
    }
}

TEST_F (SpeakerViewTest, HitTestPicksTheRightMic)
{
    struct Case
    {
        const char* name;
        float posA, posB;
        bool bOn;
        // A function rather than a fixed point, because markers and handles move with the
        // parameters, which are set per case before the point is worked out.
        std::function<juce::Point<float> (SpeakerView&)> point;
        // -1 means that no mic is hit; onRail is then not compared.
        int mic;
        bool onRail;
    };
    const auto markerA = [] (SpeakerView& v) { return v.getMicPoint (0); };
    const auto markerB = [] (SpeakerView& v) { return v.getMicPoint (1); };
    const auto centre = [] (SpeakerView& v) { return v.getGeometry().centre; };
    // At position 0 both markers lie 4 px from the centre, so the centre hits both and B wins
    // while it is on. The pair at 11.5 and 12.5 px brackets a marker's grab radius, and the points
    // are taken straight up from A to keep clear of B.
    const Case cases[] {
        { "A marker", 20, 80, true, markerA, 0, false },
        { "B marker", 20, 80, true, markerB, 1, false },
        { "B marker, B off", 20, 80, false, markerB, -1, false },
        { "overlapping, B on top", 0, 0, true, centre, 1, false },
        { "overlapping, B off leaves A", 0, 0, false, centre, 0, false },
        { "11.5 px from A", 50, 100, true,
          [] (SpeakerView& v) { return v.getMicPoint (0) + juce::Point<float> (0, -11.5f); }, 0, false },
        { "12.5 px from A", 50, 100, true,
          [] (SpeakerView& v) { return v.getMicPoint (0) + juce::Point<float> (0, -12.5f); }, -1, false },
        { "A rail handle", 20, 80, true, [] (SpeakerView& v) { return v.getRailHandle (0); }, 0, true },
        { "B rail handle", 20, 80, true, [] (SpeakerView& v) { return v.getRailHandle (1); }, 1, true },
        { "B rail handle, B off", 20, 80, false, [] (SpeakerView& v) { return v.getRailHandle (1); }, -1, false },
        { "9.5 px from A's handle", 20, 80, false,
          [] (SpeakerView& v) { return v.getRailHandle (0) + juce::Point<float> (-9.5f, 0); }, 0, true },
        { "empty cone", 20, 80, true,
          [] (SpeakerView& v) { return v.getGeometry().centre + juce::Point<float> (-60.0f, 0); }, -1, false },
    };
    // Unequal distances keep the handles apart, at y = 149 and about 224, so a miss on B's handle
    // cannot turn into a hit on A's.
    set ("micADist", 10.0f);
    set ("micBDist", 50.0f);
    for (const auto& c : cases)
    {
        set ("micAPos", c.posA);
        set ("micBPos", c.posB);
        set ("micBOn", c.bOn ? 1.0f : 0.0f);
        const auto hit = view.micAt (c.point (view));
        EXPECT_EQ (hit.mic, c.mic) << c.name;
        if (c.mic >= 0)
        {
            EXPECT_EQ (hit.onRail, c.onRail) << c.name;
        }
    }
}

TEST_F (SpeakerViewTest, DragWritesTheMappedValueAsOneGesture)
{
    set ("micBOn", 1.0f);
    set ("micAPos", 30.0f);
    set ("micBPos", 70.0f);
    set ("micADist", 5.0f);
    set ("micBDist", 40.0f);
    const auto g = view.getGeometry();
    // The pixels between 0 % and 100 %, 93.6 at this size. They are counted from 4 px outside the
    // centre, which is why the targets below add 4.
    const float reach = 0.9f * g.radius;

    struct Case
    {
        const char* name;
        int mic;
        bool onRail;
        juce::Point<float> to;
        const char* id;
        float expected;
    };
    // Only the distance from the centre counts, not the direction: 4 + 46.8 px to the left is 50
    // %. A quarter out is 25.37 %, snapped to 25.4. Targets beyond the cone or the rail clamp to
    // the ends, and on the rail x is ignored: a quarter of the way down is 100 to the power 0.25,
    // 3.16, snapped to 3.2.
    const Case cases[] {
        { "A to the centre", 0, false, g.centre, "micAPos", 0.0f },
        { "A within 4 px of the centre", 0, false, g.centre + juce::Point<float> (0, 3.5f), "micAPos", 0.0f },
        { "A half way", 0, false, g.centre + juce::Point<float> (-(4.0f + 0.5f * reach), 0), "micAPos", 50.0f },
        { "B a quarter out, snapped", 1, false, g.centre + juce::Point<float> (0, 4.0f + 0.2537f * reach), "micBPos",
          25.4f },
        { "A past the cone", 0, false, g.centre + juce::Point<float> (reach + 10.0f, 0), "micAPos", 100.0f },
        { "B outside the view", 1, false, { -400.0f, 900.0f }, "micBPos", 100.0f },
        { "A rail top", 0, true, { 300.0f, g.rail.getY() }, "micADist", 1.0f },
        { "B rail middle", 1, true, { 300.0f, g.rail.getCentreY() }, "micBDist", 10.0f },
        { "A rail quarter, snapped",
          0,
          true,
          { 300.0f, g.rail.getY() + 0.25f * g.rail.getHeight() },
          "micADist",
          snapped (std::pow (100.0f, 0.25f)) },
        { "B rail bottom", 1, true, { 300.0f, g.rail.getBottom() }, "micBDist", 100.0f },
        { "A above the view", 0, true, { 20.0f, -300.0f }, "micADist", 1.0f },
        { "B below the view", 1, true, { 500.0f, 2000.0f }, "micBDist", 100.0f },
    };
    for (const auto& c : cases)
    {
        // Start each drag from where the mic is now.
        set ("micAPos", 30.0f);
        set ("micBPos", 70.0f);
        set ("micADist", 5.0f);
        set ("micBDist", 40.0f);
        // Has to follow the sets above, so that their events are not counted as part of the drag.
        host.events.clear();
        const auto from = c.onRail ? view.getRailHandle (c.mic) : view.getMicPoint (c.mic);
        // Stops here if the press would miss its mic; the drag would then do nothing and the
        // failures below would mislead.
        ASSERT_EQ (view.micAt (from).mic, c.mic) << c.name;

        drag (from, c.to);
        EXPECT_NEAR (value (c.id), c.expected, 1e-4) << c.name;
        expectOneGestureOn (c.id);
        EXPECT_GE (host.count ('v'), 1) << c.name;
        // The release must also clear the drag state, or the view would go on treating the mic as
        // held.
        EXPECT_EQ (view.getDragMic(), -1) << c.name;
    }
}

TEST_F (SpeakerViewTest, PressOutsideTheMicsChangesNothing)
{
    // Both mics sit to the right of the centre, so 70 px to its left is beyond any marker's grab
    // radius. The drag then ends on the centre, which would write 0 had a mic been picked up.
    const auto from = view.getGeometry().centre + juce::Point<float> (-70.0f, 0);
    drag (from, view.getGeometry().centre);
    EXPECT_TRUE (host.events.empty());
    // 25 is the default position; this test sets no parameter.
    EXPECT_NEAR (value ("micAPos"), 25.0, 1e-4);
}

TEST_F (SpeakerViewTest, ClosingMidDragEndsTheGesture)
{
    // A second view on the same processor, as the fixture's own cannot be destroyed early. The log
    // listens to the processor and so hears the gestures of both views.
    auto other = std::make_unique<SpeakerView> (processor);
    other->setBounds (0, 0, 330, 278);
    const auto from = other->getMicPoint (0);
    const auto now = juce::Time::getCurrentTime();
    other->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), from,
                                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                        other.get(), other.get(), now, from, now, 1, false));
    EXPECT_EQ (host.count ('b'), 1);
    // Destroyed with the button still down and no mouseUp: the destructor itself has to end the
    // gesture, or the host would be left with an open one.
    other.reset();
    EXPECT_EQ (host.count ('e'), 1);
}

// A wheel move of 0.3 scales the distance by 1.12: 10 cm becomes 8.9 upwards and 11.2 downwards.
// The mic under the pointer is the one that moves, with A as the fallback over an empty spot or
// over B while it is off.
TEST_F (SpeakerViewTest, WheelScalesTheDistanceOfTheMicUnderIt)
{
    struct Case
    {
        const char* name;
        bool bOn;
        int overMic; // -1: over the empty cone
        float deltaY;
        float startCm;
        const char* id;
        float expected;
    };
    // Up the wheel is up the rail, towards "1cm" at its top.
    const Case cases[] {
        { "up over A comes closer", true, 0, 0.3f, 10.0f, "micADist", snapped (10.0f / 1.12f) },
        { "down over A goes farther", true, 0, -0.3f, 10.0f, "micADist", 11.2f },
        { "up over B", true, 1, 0.3f, 20.0f, "micBDist", snapped (20.0f / 1.12f) },
        { "over B while off moves A", false, 1, -0.3f, 20.0f, "micADist", 22.4f },
        { "over nothing moves A", true, -1, 0.3f, 50.0f, "micADist", snapped (50.0f / 1.12f) },
        { "down at 100 cm stays", true, 0, -0.3f, 100.0f, "micADist", 100.0f },
        { "up at 1 cm stays", true, 0, 0.3f, 1.0f, "micADist", 1.0f },
    };
    for (const auto& c : cases)
    {
        set ("micBOn", c.bOn ? 1.0f : 0.0f);
        set ("micAPos", 20.0f);
        set ("micBPos", 80.0f);
        set ("micADist", c.startCm);
        set ("micBDist", c.startCm);
        // 60 px left of the centre is clear of both markers, which lie to the right.
        const auto at =
            c.overMic < 0 ? view.getGeometry().centre + juce::Point<float> (-60.0f, 0) : view.getMicPoint (c.overMic);
        host.events.clear();
        wheel (at, c.deltaY);
        EXPECT_NEAR (value (c.id), c.expected, 1e-4) << c.name;
        // Holds at the ends of the range as well: a wheel move at 1 or 100 cm still opens and
        // closes one gesture, though the value stays. A key at the end of its range sends nothing
        // at all.
        EXPECT_EQ (host.count ('b'), 1) << c.name;
        EXPECT_EQ (host.count ('e'), 1) << c.name;
    }

    // A sideways scroll is not a distance change.
    host.events.clear();
    set ("micADist", 10.0f);
    // Cleared again after the set, so that the log covers the wheel move alone.
    host.events.clear();
    wheel (view.getMicPoint (0), 0.0f);
    EXPECT_NEAR (value ("micADist"), 10.0, 1e-4);
    EXPECT_TRUE (host.events.empty());
}

// The size falls by 5 px for each tenfold distance, 18 - 5 * log10 (cm), and is held at 18 and 8
// outside 1 to 100 cm.
TEST_F (SpeakerViewTest, MarkerShrinksWithDistance)
{
    for (auto [cm, size] :
         { std::pair { 1.0f, 18.0f }, { 10.0f, 13.0f }, { 100.0f, 8.0f }, { 0.5f, 18.0f }, { 200.0f, 8.0f } })
        EXPECT_NEAR (SpeakerView::markerSize (cm), size, 1e-4) << cm;
}

TEST_F (SpeakerViewTest, StatesAndTexts)
{
    struct Case
    {
        const char* name;
        bool cabOn, bOn;
        // A mic is active when the cabinet is on and the mic itself is on; A has no switch in
        // these cases.
        bool activeA, activeB;
        const char* header;
        const char* infoB;
    };
    const Case cases[] {
        { "cab on, B on", true, true, true, true, "4X12 GREENBACK (1960)", "B  Ribbon 121  Cone 50%  8.0 cm" },
        { "cab on, B off", true, false, true, false, "4X12 GREENBACK (1960)", "B  off" },
        { "cab off", false, true, false, false, "CAB OFF (DI)", "B  Ribbon 121  Cone 50%  8.0 cm" },
        { "cab off, B off", false, false, false, false, "CAB OFF (DI)", "B  off" },
    };
    set ("cabModel", 1.0f);
    for (const auto& c : cases)
    {
        set ("cabOn", c.cabOn ? 1.0f : 0.0f);
        set ("micBOn", c.bOn ? 1.0f : 0.0f);
        EXPECT_EQ (view.isMicActive (0), c.activeA) << c.name;
        EXPECT_EQ (view.isMicActive (1), c.activeB) << c.name;
        EXPECT_EQ (view.getHeaderText(), c.header) << c.name;
        // Neither switch alters A's text: with the cabinet off it still describes the placement,
        // here the default one.
        EXPECT_EQ (view.getInfoText (0), "A  Dynamic 57  Cap edge  2.0 cm") << c.name;
        EXPECT_EQ (view.getInfoText (1), c.infoB) << c.name;
    }
}

TEST_F (SpeakerViewTest, EveryCabinetNameFitsTheHeaderBesideTheTitle)
{
    const auto font = SpeakerView::headerFont();
    const auto box = view.getHeaderNameBox();
    // The title starts 10 px in from the left, so the name box must begin at or after its right
    // end. With the box fixed 10 px from the right edge, a name that fits its width cannot run
    // into the title.
    EXPECT_GE ((float) box.getX(), 10.0f + font.getStringWidthFloat (SpeakerView::headerTitle));
    EXPECT_EQ (box.getRight(), view.getWidth() - 10);

    for (int model = 0; model < numCabinetModels; ++model)
    {
        // The index runs over the cabinet table's own count, so a newly added model is checked for
        // its width too.
        set ("cabModel", (float) model);
        EXPECT_LE (font.getStringWidthFloat (view.getHeaderText()), (float) box.getWidth()) << view.getHeaderText();
    }
}

TEST_F (SpeakerViewTest, MicPlayingAFileIsInertOnTheSpeakerAndTheRail)
{
    const auto file = juce::File::createTempFile (".wav");
    {
        // The inner scope destroys the writer before the file is loaded, which completes the WAV
        // header and closes the stream. On success the writer owns the stream passed to it.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> impulse (1, 256);
        impulse.clear();
        impulse.setSample (0, 0, 0.9f);
        writer->writeFromAudioSampleBuffer (impulse, 0, 256);
    }
    ASSERT_EQ (processor.loadImpulseFile (0, file), "");
    EXPECT_TRUE (view.usesImpulseFile (0));
    EXPECT_EQ (view.getInfoText (0), "A  IR: " + processor.getImpulseName (0));

    // Neither its marker nor its handle can be grabbed, and neither the
    // wheel nor the keys move it: the file holds its place and distance.
    const auto marker = view.getMicPoint (0);
    // The marker still has a point, but hit testing passes over it.
    EXPECT_EQ (view.micAt (marker).mic, -1);
    EXPECT_EQ (view.micAt (view.getRailHandle (0)).mic, -1);
    set ("micADist", 10.0f);
    set ("micAPos", 30.0f);
    // Loading the file and the two sets may have reached the log; from here on it must stay empty.
    host.events.clear();
    drag (view.getRailHandle (0), view.getRailHandle (0).translated (0.0f, 60.0f));
    drag (marker, view.getGeometry().centre);
    wheel (view.getRailHandle (0), 0.3f);
    // The keys are still reported as handled, so they don't travel on to a parent component, even
    // though nothing moves.
    for (auto code : { juce::KeyPress::upKey, juce::KeyPress::rightKey, juce::KeyPress::endKey })
        EXPECT_TRUE (view.keyPressed (juce::KeyPress (code)));
    EXPECT_TRUE (host.events.empty());
    EXPECT_NEAR (value ("micADist"), 10.0, 1e-4);
    EXPECT_NEAR (value ("micAPos"), 30.0, 1e-4);

    // Mic B, on its built-in model, still moves.
    set ("micBOn", 1.0f);
    set ("micBPos", 60.0f);
    drag (view.getMicPoint (1), view.getGeometry().centre);
    EXPECT_NEAR (value ("micBPos"), 0.0, 1e-4);

    // Switched back to the built-in mic, the marker is there again.
    set ("micASource", 0.0f);
    EXPECT_FALSE (view.usesImpulseFile (0));
    // The point was taken before micAPos became 30. From the default 25 % the marker has moved
    // 0.05 * 93.6, about 4.7 px, which is still inside its grab radius.
    EXPECT_EQ (view.micAt (marker).mic, 0);
    file.deleteFile();
}

// Distance steps round in the direction of the move, not to the nearest grid value: 4.66 goes down
// to 4.6, 5.36 up to 5.4 and 18.97 down to 18. A step therefore always changes the displayed
// number. Page down covers a tenth of the travel, from 5 to 9.72, rounded up to 9.8.
TEST_F (SpeakerViewTest, KeysMoveTheFocusedMicByAStepThatShows)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    struct Case
    {
        const char* name;
        bool bOn;
        std::vector<K> before; // keys that pick the mic
        K key;
        const char* id;
        float expected;
    };
    // Distances are skewed (10 cm mid-travel): 1 % of the travel from 5 cm
    // reaches 5.36 or 4.66 cm, from 20 cm 21.08 or 18.97 cm, shown on the
    // display's 0.1 cm and 1 cm grids.
    const Case cases[] {
        { "right moves A out", false, {}, K (K::rightKey), "micAPos", 41.0f },
        { "left moves A in", false, {}, K (K::leftKey), "micAPos", 39.0f },
        // Up is up the rail, towards "1cm" at its top.
        { "up moves A closer", false, {}, K (K::upKey), "micADist", 4.6f },
        { "down moves A away", false, {}, K (K::downKey), "micADist", 5.4f },
        { "shift moves a tenth of the way", false, {}, K (K::rightKey, shift, 0), "micAPos", 50.0f },
        { "page down moves the distance a tenth", false, {}, K (K::pageDownKey), "micADist", 9.8f },
        { "home goes to the centre", false, {}, K (K::homeKey), "micAPos", 0.0f },
        { "end goes to the edge", false, {}, K (K::endKey), "micAPos", 100.0f },
        { "shift-home goes closest", false, {}, K (K::homeKey, shift, 0), "micADist", 1.0f },
        { "shift-end goes farthest", false, {}, K (K::endKey, shift, 0), "micADist", 100.0f },
        { "tab picks B", true, { K (K::tabKey) }, K (K::rightKey), "micBPos", 61.0f },
        { "tab then up", true, { K (K::tabKey) }, K (K::upKey), "micBDist", 18.0f },
        { "shift-tab comes back to A",
          true,
          { K (K::tabKey), K (K::tabKey, shift, 0) },
          K (K::leftKey),
          "micAPos",
          39.0f },
        { "tab with B off stays on A", false, { K (K::tabKey) }, K (K::downKey), "micADist", 5.4f },
    };
    for (const auto& c : cases)
    {
        // A new view starts with the focus on A; a shared one would carry a tab from one case into
        // the next.
        SpeakerView fresh (processor);
        set ("micBOn", c.bOn ? 1.0f : 0.0f);
        set ("micAPos", 40.0f);
        set ("micBPos", 60.0f);
        set ("micADist", 5.0f);
        set ("micBDist", 20.0f);
        for (const auto& k : c.before)
            fresh.keyPressed (k);
        // After the tabs, so the log holds the events of the tested key alone.
        host.events.clear();
        EXPECT_TRUE (fresh.keyPressed (c.key)) << c.name;
        EXPECT_NEAR (value (c.id), c.expected, 1e-4) << c.name;
        expectOneGestureOn (c.id);
    }
}

TEST_F (SpeakerViewTest, AKeyAtTheEndChangesNothingAndOtherKeysPassOn)
{
    using K = juce::KeyPress;
    set ("micAPos", 100.0f);
    host.events.clear();
    // Handled but silent: the key is used up, yet no gesture is opened for a value that cannot
    // move.
    EXPECT_TRUE (view.keyPressed (K (K::rightKey)));
    EXPECT_TRUE (host.events.empty());

    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
    // A false result lets the key travel on, so shortcuts with ctrl and the return key stay
    // available to the rest of the editor.
    EXPECT_FALSE (view.keyPressed (K (K::leftKey, ctrl, 0)));
    EXPECT_FALSE (view.keyPressed (K (K::returnKey)));
    EXPECT_TRUE (host.events.empty());
    EXPECT_NEAR (value ("micAPos"), 100.0, 1e-4);
}

TEST_F (SpeakerViewTest, TabLeavesTheViewPastEitherMic)
{
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // With B on, tab has two stops inside the view. Returning false at either end hands the key
    // back, so keyboard users are not trapped here.
    set ("micBOn", 1.0f);
    EXPECT_FALSE (view.keyPressed (K (K::tabKey, shift, 0))) << "shift-tab on A moves focus on";
    EXPECT_TRUE (view.keyPressed (K (K::tabKey)));
    EXPECT_EQ (view.getFocusedMic(), 1);
    EXPECT_FALSE (view.keyPressed (K (K::tabKey))) << "tab on B moves focus on";

    // B switched off under the focus: the keys go to A.
    set ("micBOn", 0.0f);
    // The focus is read against B's switch, so no key press is needed for it to fall back to A.
    EXPECT_EQ (view.getFocusedMic(), 0);
    EXPECT_FALSE (view.keyPressed (K ('x')));
}

// The text follows the focused mic, not both. Distances use the display's grids, 3.0 cm but 25 cm,
// and a position of 80 % is spoken as a name instead of a percentage.
TEST_F (SpeakerViewTest, ScreenReaderHearsTheFocusedMicsPlacement)
{
    set ("micBOn", 1.0f);
    set ("micAPos", 50.0f);
    set ("micADist", 3.0f);
    set ("micBPos", 80.0f);
    set ("micBDist", 25.0f);
    EXPECT_EQ (view.getAccessibleValueText(), "Mic A, position Cone 50%, distance 3.0 cm");
    view.keyPressed (juce::KeyPress (juce::KeyPress::tabKey));
    EXPECT_EQ (view.getAccessibleValueText(), "Mic B, position Cone edge, distance 25 cm");
    // Switching the cabinet off leaves the focus on B and adds a word at the end; the placement is
    // still read out.
    set ("cabOn", 0.0f);
    EXPECT_EQ (view.getAccessibleValueText(), "Mic B, position Cone edge, distance 25 cm, inactive");
}

TEST_F (SpeakerViewTest, ClickingAMicMakesItTheOneTheKeysMove)
{
    set ("micBOn", 1.0f);
    set ("micAPos", 20.0f);
    set ("micBPos", 80.0f);
    const auto at = view.getMicPoint (1);
    // A press and release on one spot, with no drag between, is enough to move the focus.
    view.mouseDown (mouse (at, at));
    view.mouseUp (mouse (at, at));
    EXPECT_EQ (view.getFocusedMic(), 1);
}
