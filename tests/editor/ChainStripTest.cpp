// The chain strip driven as a user drives it, with mouse events and keys on a
// strip of the panel's size, against a real processor: dragging pedals
// reorders the chain, lamps switch stages in one host gesture, clicks report
// the stage, and the strip follows orders that come from elsewhere.
#include "editor/ChainStrip.h"
#include "engine/AmpModels.h"
#include "shell/RigmontProcessor.h"

#include <gtest/gtest.h>

#include <map>

using namespace vrig;

namespace
{
// Counts what a host would hear from the processor, keyed by parameter index. An index that was
// never reported reads as 0 through operator[], but that read also adds an entry, so size() tells
// how many parameters changed only if no other index has been looked up since clear().
struct GestureCounter : juce::AudioProcessorListener
{
    std::map<int, int> changes, begins, ends;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }
    // Pure virtual in the base class, so it needs a body even though nothing is counted here.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void clear()
    {
        changes.clear();
        begins.clear();
        ends.clear();
    }
};

// Holds a real processor and a strip sized as in the panel, and calls the strip's mouse handlers
// directly with events built by hand, without a window or a message loop. Coordinates come from
// the tiles' current bounds, so a test that changes the order through the processor calls
// refreshOrder() before it asks for a point. Results are read back from three sides: the
// processor's state, the strip's tiles, and the two callbacks recorded in orderChanges and clicks.
class ChainStripTest : public ::testing::Test
{
protected:
    // Declared before the strip, which is constructed with it and so must also be destroyed first.
    RigmontProcessor processor;
    ChainStrip strip { processor };
    int orderChanges = 0;
    std::vector<std::pair<int, juce::String>> clicks;
    // Where the button last went down. press() sets it and every later event carries it, as real
    // drag events do.
    juce::Point<float> downAt;

    ChainStripTest()
    {
        // The strip needs its size first, because every point the tests press is worked out from
        // tile bounds.
        strip.setBounds (0, 0, 1416, 50);
        strip.onOrderChanged = [this] { ++orderChanges; };
        strip.onStageClicked = [this] (int page, const juce::String& key) { clicks.emplace_back (page, key); };
    }

    const ChainStrip::Tile& tile (const juce::String& key)
    {
        const auto index = strip.findTile (key);
        EXPECT_GE (index, 0) << key;
        // An unknown key has already failed the check above; falling back to tile 0 keeps the
        // index -1 from reading outside the list.
        return strip.getTiles()[(size_t) juce::jmax (0, index)];
    }

    // A point on the tile's body, right of its lamp.
    juce::Point<float> bodyOf (const juce::String& key)
    {
        return tile (key).bounds.getCentre().translated (12.0f, 8.0f);
    }
    juce::Point<float> lampOf (const juce::String& key) { return ChainStrip::lampHitBox (tile (key)).getCentre(); }

    juce::MouseEvent mouseAt (juce::Point<float> at, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        // In order: source, position, modifiers, pressure, orientation, rotation, two tilts, the
        // event's component and its originator, event time, press position, press time, click
        // count, and whether the mouse has moved since the press. The strip is both components, so
        // positions are in its own coordinates.
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 at,
                 juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &strip,
                 &strip,
                 now,
                 downAt,
                 now,
                 1,
                 dragged };
    }

    void press (juce::Point<float> at)
    {
        // Must come before mouseAt(), which copies it into the event.
        downAt = at;
        strip.mouseDown (mouseAt (at, false));
    }

    // Moves in steps, as a real drag arrives, then lets go.
    void dragAndRelease (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        // Eight equal moves, the last one exactly on the end point. The strip sees the pointer
        // cross the tiles between instead of jumping.
        for (int step = 1; step <= 8; ++step)
            strip.mouseDrag (mouseAt (from + (to - from) * ((float) step / 8.0f), true));
        strip.mouseUp (mouseAt (to, from != to));
    }

    void click (juce::Point<float> at)
    {
        press (at);
        strip.mouseUp (mouseAt (at, false));
    }

    // The pedal kinds as the tiles show them, slot 0 first.
    ChainOrder shownOrder() const
    {
        ChainOrder shown {};
        size_t slot = 0;
        // Tiles that are not pedals carry a negative kind and are passed over. The slot test keeps
        // a surplus pedal from writing past the array.
        for (auto& t : strip.getTiles())
            if (t.pedalKind >= 0 && slot < shown.size())
            {
                EXPECT_EQ (t.key, "p" + juce::String (t.pedalKind));
                shown[slot++] = t.pedalKind;
            }
        // With too few pedals the remaining slots would still hold 0, which is a valid kind, so
        // the count is checked as well.
        EXPECT_EQ (slot, shown.size());
        return shown;
    }

    // The order lives in three places that must agree: the processor's state, the strip's copy,
    // and the tiles as laid out.
    void expectOrder (const ChainOrder& expected)
    {
        EXPECT_EQ (processor.getChainOrder(), expected);
        EXPECT_EQ (strip.getOrder(), expected);
        EXPECT_EQ (shownOrder(), expected);
    }

    // The id must name an existing parameter, because the pointer returned for it is used
    // unchecked. Switches are stored as floats, on above 0.5.
    bool isOn (const char* id) { return processor.getParameterState().getRawParameterValue (id)->load() > 0.5f; }
};

// Where a drag ends: over a tile (optionally nudged), or at a point of its own.
struct DropAt
{
    const char* tile;
    float nudgeX = 0.0f;
    // Half the strip's height of 50, so a drop stays inside the strip unless a case says
    // otherwise.
    float y = 25.0f;
};

TEST_F (ChainStripTest, DraggingAPedalTileMovesItsPedalAndTheOthersCloseUp)
{
    struct Case
    {
        const char* what;
        ChainOrder start;
        const char* dragged;
        DropAt drop;
        ChainOrder expected;
    };
    // A dropped pedal takes the slot of the tile it lands on, and the pedals between shift by one.
    // Dropping p0 on p2 turns 0 1 2 3 into 1 2 0 3, and dropping p3 on p0 turns it into 3 0 1 2.
    // Keys name the kind of pedal, not its slot: in 3 2 1 0, p2 is the second pedal. Points
    // outside the pedals go to the nearest end, and height does not matter.
    const Case cases[] {
        { "first pedal past the fourth", { 0, 1, 2, 3 }, "p0", { "p3", 30.0f }, { 1, 2, 3, 0 } },
        { "last pedal onto the first", { 0, 1, 2, 3 }, "p3", { "p0" }, { 3, 0, 1, 2 } },
        { "over INPUT drops before the first", { 2, 0, 1, 3 }, "p3", { "input" }, { 3, 2, 0, 1 } },
        { "over AMP drops after the last", { 0, 1, 2, 3 }, "p0", { "amp" }, { 1, 2, 3, 0 } },
        { "beyond OUTPUT drops after the last", { 3, 2, 1, 0 }, "p2", { "output", 200.0f }, { 3, 1, 0, 2 } },
        { "outside the strip to the left and below",
          { 0, 1, 2, 3 },
          "p1",
          { "input", -400.0f, 120.0f },
          { 1, 0, 2, 3 } },
        { "outside the strip above, over the pedals", { 0, 1, 2, 3 }, "p0", { "p2", 0.0f, -60.0f }, { 1, 2, 0, 3 } },
        { "one slot right", { 0, 1, 2, 3 }, "p1", { "p2" }, { 0, 2, 1, 3 } },
        { "the gap between two pedals goes to the right one", { 0, 1, 2, 3 }, "p3", { "p0", 51.0f }, { 0, 3, 1, 2 } },
        { "a mixed order keeps the others' relative order", { 2, 0, 1, 3 }, "p0", { "p3" }, { 2, 1, 3, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setChainOrder (c.start);
        // Copies the processor's order into the strip. The target's bounds are read after this, so
        // they belong to this case's layout.
        strip.refreshOrder();
        orderChanges = 0;
        clicks.clear();

        const auto& target = tile (c.drop.tile);
        dragAndRelease (bodyOf (c.dragged), { target.bounds.getCentreX() + c.drop.nudgeX, c.drop.y });

        expectOrder (c.expected);
        // One report for the whole drag, however many moves it took.
        EXPECT_EQ (orderChanges, 1);
        EXPECT_TRUE (clicks.empty());
        EXPECT_FALSE (strip.isDragging());
    }
}

TEST_F (ChainStripTest, DragsThatMoveNothingLeaveTheOrderAlone)
{
    struct Case
    {
        const char* what;
        const char* pressed;
        // First movement in pixels. Five is the distance at which a press on a pedal turns into a
        // drag; other tiles cannot be dragged, so for them any distance still ends as a click.
        float moveX;
        bool reportsClick;
    };
    const Case cases[] {
        { "back onto its own place", "p1", 40.0f, false },
        { "less than five pixels is a click", "p2", 4.0f, true },
        { "a tile that is not a pedal", "amp", -300.0f, true },
        { "the input tile", "input", 200.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setChainOrder ({ 2, 0, 3, 1 });
        strip.refreshOrder();
        orderChanges = 0;
        clicks.clear();

        const auto from = bodyOf (c.pressed);
        press (from);
        strip.mouseDrag (mouseAt (from.translated (c.moveX, 0.0f), true));
        // Runs for two cases: p1 goes to +40 and then -20, the input tile to +200 and then -100.
        // The 4 pixel move must stay a click, and the amp's negative move skips this step.
        if (c.moveX > 5.0f) // and back towards where it started, still over its own tile
            strip.mouseDrag (mouseAt (from.translated (-c.moveX / 2.0f, 0.0f), true));
        // Every case lets go at the pressed point with the moved flag set, so the release looks
        // the same for a click and a drag. The strip has to remember how far the pointer went in
        // between.
        strip.mouseUp (mouseAt (from, true));

        expectOrder ({ 2, 0, 3, 1 });
        EXPECT_EQ (orderChanges, 0);
        EXPECT_EQ (clicks.size(), c.reportsClick ? 1u : 0u);
    }
}

TEST_F (ChainStripTest, AnOrderFromTheProcessorWaitsUntilTheHeldTileIsReleased)
{
    const auto from = bodyOf ("p0"); // the pressed tile takes the focus
    press (from);
    // Well over the five pixels that start a drag.
    strip.mouseDrag (mouseAt (from.translated (30.0f, 0.0f), true));
    EXPECT_TRUE (strip.isDragging());

    processor.setChainOrder ({ 3, 2, 1, 0 });
    // A refresh while a tile is held must not rearrange the tiles under the pointer, so both the
    // strip's order and its tiles stay at the default.
    strip.refreshOrder();
    EXPECT_EQ (strip.getOrder(), defaultChainOrder);
    EXPECT_EQ (shownOrder(), defaultChainOrder);

    strip.mouseUp (mouseAt (from, true)); // over its own place: no move of its own
    EXPECT_FALSE (strip.isDragging());
    // The order that was held back arrives with the first refresh after the release.
    strip.refreshOrder();
    expectOrder ({ 3, 2, 1, 0 });
    // Focus belongs to the stage and not to the position: p0 has moved from the first pedal slot
    // to the last and still has it.
    EXPECT_EQ (strip.getFocusedTile(), strip.findTile ("p0")); // the focus follows its stage

    // 1 appears twice and 0 is absent, so the strip falls back to the default order instead of
    // showing a pedal twice.
    strip.setOrder ({ 1, 1, 2, 3 }); // not a permutation
    EXPECT_EQ (strip.getOrder(), defaultChainOrder);
    EXPECT_EQ (shownOrder(), defaultChainOrder);
}

TEST_F (ChainStripTest, ALampClickSwitchesItsStageAsOneHostGesture)
{
    const char* const cases[][2] {
        { "p0", "gateOn" }, { "p2", "drvOn" },  { "amp", "ampOn" },     { "geq", "geqOn" },
        { "mod", "modOn" }, { "cab", "cabOn" }, { "doubler", "dblOn" }, { "reverb", "revOn" }
    };

    // A reversed chain shows that a lamp switches the stage on its tile, not the one that normally
    // stands there.
    processor.setChainOrder ({ 3, 2, 1, 0 });
    strip.refreshOrder();

    GestureCounter host;
    processor.addListener (&host);

    for (auto [key, id] : cases)
    {
        SCOPED_TRACE (key);
        const auto index = processor.getParameterState().getParameter (id)->getParameterIndex();
        const auto tileIndex = strip.findTile (key);

        // Two rounds cover both directions, on and off, and leave the parameter as it was found.
        for (int round = 0; round < 2; ++round)
        {
            host.clear();
            clicks.clear();
            const auto wasOn = isOn (id);

            click (lampOf (key));

            EXPECT_EQ (isOn (id), ! wasOn);
            EXPECT_EQ (strip.isTileOn (tileIndex), ! wasOn);
            // A host records automation between begin and end, so a click has to send exactly one
            // of each around a single change.
            EXPECT_EQ (host.begins[index], 1);
            EXPECT_EQ (host.changes[index], 1);
            EXPECT_EQ (host.ends[index], 1);
            EXPECT_EQ (host.changes.size(), 1u); // nothing else moved
            EXPECT_TRUE (clicks.empty());
            EXPECT_FALSE (strip.isDragging());
        }
    }

    // The listener is a local and the processor outlives it, so it must be taken off before the
    // test returns.
    processor.removeListener (&host);
    expectOrder ({ 3, 2, 1, 0 });
}

TEST_F (ChainStripTest, ClickingATileReportsItsPageAndKey)
{
    const std::pair<const char*, int> cases[] { { "input", 0 }, { "p0", 0 },      { "p3", 0 },     { "amp", 1 },
                                                { "geq", 1 },   { "mod", 3 },     { "delay", 3 },  { "cab", 2 },
                                                { "eq", 2 },    { "doubler", 3 }, { "reverb", 3 }, { "output", 0 } };

    // The order is shuffled to show that page and key depend on the stage and not on where its
    // tile stands.
    processor.setChainOrder ({ 1, 3, 0, 2 });
    strip.refreshOrder();

    for (auto [key, page] : cases)
    {
        SCOPED_TRACE (key);
        clicks.clear();
        click (bodyOf (key));
        // Stops the test here if no click came, since the next lines read the first entry.
        ASSERT_EQ (clicks.size(), 1u);
        EXPECT_EQ (clicks[0].first, page);
        EXPECT_EQ (clicks[0].second, key);
    }

    clicks.clear();
    click ({ tile ("amp").bounds.getRight() + 6.0f, 20.0f }); // the gap between two tiles
    // Height 46 is below the tiles, though still inside the strip.
    click ({ 500.0f, 46.0f });                                // the brackets under the tiles
    EXPECT_TRUE (clicks.empty());
}

TEST_F (ChainStripTest, TilesShowTheirStagesLiveSummary)
{
    // Takes a value in the parameter's own units and converts it, since setValueNotifyingHost()
    // expects 0 to 1.
    auto set = [this] (const char* id, float plain) {
        auto* p = processor.getParameterState().getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("inGain", -6.5f);
    set ("bstGain", 12.5f);
    set ("drvType", 3.0f);
    set ("ampGain", 7.3f);
    set ("ampModel", 4.0f);
    set ("modMode", 1.0f);
    set ("dlyTime", 453.0f);
    set ("revType", 3.0f);

    // The values set above come back formatted: gains in dB with a sign and one decimal, the delay
    // in whole milliseconds, types by name. The amp tile joins its gain and the short name of
    // model 4 with two spaces. The graphic equaliser has no summary, so its text is empty.
    const std::pair<const char*, juce::String> cases[] {
        { "input", "-6.5 dB" },     { "p3", "+12.5 dB" },
        { "p2", "BASS DRIVE" },     { "amp", juce::String ("7.3  ") + ampModelInfo (4).shortName },
        { "mod", "FLANGER" },       { "delay", "453 ms" },
        { "reverb", "CHAMBER" },    { "p0", "0.0 dB" }, // nothing processed yet: no reduction
        { "output", "LIM 0.0 dB" }, { "geq", "" },
    };
    for (auto& [key, text] : cases)
        EXPECT_EQ (strip.tileInfo (strip.findTile (key)), text) << key;

    // With the limiter off the output tile says so instead of a reduction.
    set ("limOn", 0.0f);
    EXPECT_EQ (strip.tileInfo (strip.findTile ("output")), "LIM OFF");
}

TEST_F (ChainStripTest, KeysWalkTheTilesMovePedalsAndSwitchStages)
{
    using KP = juce::KeyPress;
    // commandModifier is Ctrl on Windows and Linux and Command on macOS. Either modifier with an
    // arrow key moves the focused pedal.
    const juce::ModifierKeys ctrl (juce::ModifierKeys::commandModifier), alt (juce::ModifierKeys::altModifier);
    struct Case
    {
        const char* what;
        const char* focus;
        std::vector<KP> keys;
        ChainOrder expected;
        const char* focusedAfter;
        // How many times onOrderChanged should fire, one for each key that really moves a pedal.
        int moves;
    };
    // A plain arrow moves the focus and a modified one moves the pedal. In the walking case, two
    // steps right from input reach p0 and then p1, and Alt with Left swaps p1 with p0, giving 1 0
    // 2 3. At either end of the strip, or on a tile that is not a pedal, the key has no effect.
    const Case cases[] {
        { "a pedal to the end, one slot a key",
          "p0",
          { KP (KP::rightKey, ctrl, 0), KP (KP::rightKey, ctrl, 0), KP (KP::rightKey, ctrl, 0) },
          { 1, 2, 3, 0 },
          "p0",
          3 },
        { "no further than the last slot", "p3", { KP (KP::rightKey, ctrl, 0) }, { 0, 1, 2, 3 }, "p3", 0 },
        { "left by one", "p2", { KP (KP::leftKey, ctrl, 0) }, { 0, 2, 1, 3 }, "p2", 1 },
        { "not a pedal: nothing moves", "amp", { KP (KP::leftKey, ctrl, 0) }, { 0, 1, 2, 3 }, "amp", 0 },
        { "walk to a pedal, then move it",
          "input",
          { KP (KP::rightKey), KP (KP::rightKey), KP (KP::leftKey, alt, 0) },
          { 1, 0, 2, 3 },
          "p1",
          1 },
        { "Home and End", "amp", { KP (KP::homeKey), KP (KP::leftKey) }, { 0, 1, 2, 3 }, "input", 0 },
        { "walking stops at the end", "reverb", { KP (KP::endKey), KP (KP::rightKey) }, { 0, 1, 2, 3 }, "output", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.setChainOrder (defaultChainOrder);
        strip.refreshOrder();
        strip.setFocusedTile (strip.findTile (c.focus));
        orderChanges = 0;

        // Keys that change nothing still count as handled, so they are not passed on to another
        // component.
        for (auto& key : c.keys)
            EXPECT_TRUE (strip.keyPressed (key));

        expectOrder (c.expected);
        EXPECT_EQ (orderChanges, c.moves);
        // Found by key again, because the tile's index changes when its pedal moves.
        EXPECT_EQ (strip.getFocusedTile(), strip.findTile (c.focusedAfter));
    }

    strip.setFocusedTile (strip.findTile ("amp"));
    const auto ampWasOn = isOn ("ampOn");
    EXPECT_TRUE (strip.keyPressed (KP (KP::spaceKey)));
    EXPECT_EQ (isOn ("ampOn"), ! ampWasOn);

    strip.setFocusedTile (strip.findTile ("delay"));
    clicks.clear();
    // Return acts as a click on the focused tile, with the same page and key as the mouse gives.
    EXPECT_TRUE (strip.keyPressed (KP (KP::returnKey)));
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0], std::make_pair (3, juce::String ("delay")));
}

TEST_F (ChainStripTest, ScreenReadersHearTheOrderAndWhichStagesAreOn)
{
    processor.setChainOrder ({ 2, 0, 3, 1 });
    strip.refreshOrder();
    // Drive and Gate are set outright so that their wording is known. Boost is matched only up to
    // its name, and Reverb is read back, so neither relies on a default.
    processor.getParameterState().getParameter ("drvOn")->setValueNotifyingHost (1.0f);
    processor.getParameterState().getParameter ("gateOn")->setValueNotifyingHost (0.0f);

    const auto chain = strip.describeChain();
    EXPECT_TRUE (chain.startsWith ("Input, Drive on, Gate off, Boost ")) << chain;
    EXPECT_LT (chain.indexOf ("Boost"), chain.indexOf ("Compressor"));
    EXPECT_TRUE (chain.endsWith ("Reverb " + juce::String (isOn ("revOn") ? "on" : "off") + ", Output")) << chain;

    auto handler = strip.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getTitle(), "Signal chain");
    EXPECT_EQ (handler->getDescription(), chain);

    // The gate is second in the order 2 0 3 1, hence "pedal 2 of 4" below.
    strip.setFocusedTile (strip.findTile ("p0"));
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().startsWith ("Gate, off, pedal 2 of 4"));

    // The toggle and press actions act on the focused tile.
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_TRUE (isOn ("gateOn"));
    // The same handler gives the new state, so the text is made when asked for and not stored when
    // the handler is created.
    EXPECT_TRUE (handler->getValueInterface()->getCurrentValueAsString().startsWith ("Gate, on, pedal 2 of 4"));
    clicks.clear();
    EXPECT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].second, "p0");
}
} // namespace

namespace
{
// While a pedal is dragged across the strip, the marker sits in the gap
// nearest the pointer (never a slot away from it), and letting go there puts
// the pedal between the two tiles the marker stood between.
TEST_F (ChainStripTest, TheDropMarkerSitsWhereThePedalLands)
{
    // Distance between the left edges of adjacent tiles, so one tile plus one gap. Half of it is
    // the farthest the nearest gap can be from a pointer over the pedals.
    const auto pitch = tile ("p1").bounds.getX() - tile ("p0").bounds.getX();
    for (const char* dragged : { "p0", "p1", "p2", "p3" })
    {
        const float left = tile ("input").bounds.getCentreX(), right = tile ("amp").bounds.getCentreX();
        // Sweeps the pointer in 7 pixel steps from the middle of INPUT to the middle of AMP, so
        // drops before the first and after the last pedal are covered too.
        for (float x = left; x <= right; x += 7.0f)
        {
            SCOPED_TRACE (juce::String (dragged) + " to x " + juce::String (x));
            // The drop in the previous round may have changed the order, so each one starts again
            // from the default.
            processor.setChainOrder (defaultChainOrder);
            strip.refreshOrder();
            // A copy, because the release lays the tiles out anew and the marker has to be
            // compared with where they stood during the drag.
            const auto before = strip.getTiles();
            const auto from = bodyOf (dragged);
            press (from);
            strip.mouseDrag (mouseAt ({ x, 25.0f }, true));
            ASSERT_TRUE (strip.isDragging());
            // Read before the release, as the marker belongs to the drag in progress.
            const auto marker = strip.getDropMarkerX();
            strip.mouseUp (mouseAt ({ x, 25.0f }, true));

            // The pedal's neighbours now, by key, and where they stood while it was held.
            const int at = strip.findTile (dragged);
            // Both neighbours exist for every pedal, since INPUT stands before the first one and
            // AMP after the last.
            const auto leftKey = strip.getTiles()[(size_t) at - 1].key,
                       rightKey = strip.getTiles()[(size_t) at + 1].key;
            const auto stoodAt = [&before] (const juce::String& key) {
                for (auto& t : before)
                    if (t.key == key)
                        return t.bounds;
                return juce::Rectangle<float>();
            };
            if (! marker.has_value())
            {
                // No marker: it went back to its own place.
                EXPECT_EQ (processor.getChainOrder(), defaultChainOrder);
                continue;
            }
            // If p0 lands between p2 and p3, the marker must have stood between the right edge p2
            // had and the left edge p3 had while p0 was held.
            EXPECT_GE (*marker, stoodAt (leftKey).getRight());
            EXPECT_LE (*marker, stoodAt (rightKey).getX());
            // Over the pedals the marker is never farther than half a slot from the pointer.
            if (x >= tile ("p0").bounds.getX() && x <= tile ("p3").bounds.getRight())
            {
                // The extra pixel leaves room for rounding.
                EXPECT_LE (std::abs (*marker - x), pitch * 0.5f + 1.0f);
            }
        }
    }
}
} // namespace
