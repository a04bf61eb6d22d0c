// Where every part of the main panel sits at its design size, checked on the
// real panel against the drawings of the layout, and the rules that produce
// the section contents checked at other sizes.
#include "EditorTestSupport.h"

#include "editor/MainPanelLayout.h"

#include <gtest/gtest.h>

#include <map>

using namespace vrig;
using namespace vrig::test;

namespace
{
using R = juce::Rectangle<int>;

// Indexes the panel's parts by identifier. Where several parts share one, the last listed wins;
// both impulse loaders are called "IrLoader", so they have to be looked up in the list itself.
std::map<juce::String, PanelItem> itemsById (const MainPanel& panel)
{
    std::map<juce::String, PanelItem> items;
    for (const auto& item : listPanelItems (panel))
        items[item.identifier] = item;
    return items;
}

// Bounds of a part relative to its section.
R inSection (const PanelItem& item, const std::map<juce::String, PanelItem>& items)
{
    // Item bounds are in panel coordinates, so the section's corner is subtracted: inGain at (20,
    // 430) in a section at (12, 398) gives (8, 32). at() throws if the parent isn't among the
    // items.
    const auto& section = items.at (item.parent).bounds;
    return item.bounds - section.getPosition();
}

struct Expected
{
    juce::String id;
    R bounds;
};

// Opens a real editor and lists its parts once, when the fixture is built. The tables are checked
// against that list, either in panel coordinates with expectAt or relative to the section with
// expectInSection. A test that changes the layout must list the parts again, as the chain order
// test does.
class MainPanelLayout : public ::testing::Test
{
protected:
    OpenEditor open;
    // Has to follow open, whose panel it reads while being initialised.
    std::map<juce::String, PanelItem> items = itemsById (open.panel);

    void expectAt (const Expected& e)
    {
        // A failed ASSERT leaves only this helper, so the loop over the table goes on to the next
        // entry. It also keeps operator[] below from quietly adding an empty item for an unknown
        // identifier.
        ASSERT_TRUE (items.count (e.id) > 0) << e.id;
        EXPECT_EQ (items[e.id].bounds, e.bounds) << e.id;
    }

    void expectInSection (const Expected& e)
    {
        ASSERT_TRUE (items.count (e.id) > 0) << e.id;
        EXPECT_EQ (inSection (items[e.id], items), e.bounds) << e.id << " in " << items[e.id].parent;
    }
};
} // namespace

TEST_F (MainPanelLayout, HeaderDisplaysPageButtonsAndFixedSections)
{
    // Sections of different pages share the same area and so overlap in this table. Each page
    // fills x from 148 to 1272 with 8-pixel gaps; the amp page, for example, is 790 + 8 + 326 =
    // 1124 wide. The list holds the sections of all pages, whichever is showing.
    const Expected table[] {
        { "previousPreset", { 262, 11, 22, 26 } },
        { "presetBox", { 288, 11, 220, 26 } },
        { "nextPreset", { 512, 11, 22, 26 } },
        { "SAVE", { 540, 11, 56, 26 } },
        { "UNDO", { 608, 11, 52, 26 } },
        { "REDO", { 664, 11, 52, 26 } },
        { "A", { 728, 11, 28, 26 } },
        { "B", { 756, 11, 28, 26 } },
        { "A to B", { 790, 11, 40, 26 } },
        { "B to A", { 834, 11, 40, 26 } },
        { "MIDI", { 886, 11, 50, 26 } },
        { "TUNER", { 948, 11, 76, 26 } },
        { "ChainStrip", { 12, 54, 1416, 50 } },
        { "SpeakerView", { 12, 112, 330, 278 } },
        { "ResponseDisplay", { 350, 112, 600, 278 } },
        { "TunerPanel", { 958, 112, 396, 278 } },
        { "LevelMeters", { 1362, 116, 66, 270 } },
        { "PEDALS", { 148, 398, 110, 24 } },
        { "AMP", { 264, 398, 90, 24 } },
        { "CAB & MICS", { 360, 398, 120, 24 } },
        { "EFFECTS", { 486, 398, 100, 24 } },
        { "Input", { 12, 398, 128, 370 } },
        { "Output", { 1280, 398, 148, 370 } },
        { "Amp Head", { 148, 430, 790, 338 } },
        { "Graphic EQ (Loop)", { 946, 430, 326, 338 } },
        { "Cabinet", { 148, 430, 250, 338 } },
        { "Mic A", { 406, 430, 270, 338 } },
        { "Mic B", { 684, 430, 270, 338 } },
        { "Post EQ", { 962, 430, 310, 338 } },
        { "Modulation (Loop)", { 148, 430, 175, 338 } },
        { "Delay (Loop)", { 331, 430, 335, 338 } },
        { "Doubler", { 674, 430, 255, 338 } },
        { "Reverb", { 937, 430, 335, 338 } },
        { "Noise Gate", { 148, 430, 275, 338 } },
        { "Compressor", { 431, 430, 275, 338 } },
        { "Drive", { 714, 430, 275, 338 } },
        { "Boost", { 997, 430, 275, 338 } },
    };
    for (const auto& e : table)
        expectAt (e);
    EXPECT_EQ (open.panel.getWidth(), 1440);
    EXPECT_EQ (open.panel.getHeight(), 780);
}

TEST_F (MainPanelLayout, EveryControlOfEverySectionAtItsPlace)
{
    // Positions are relative to the section, so they hold wherever the section stands. Parts that
    // follow a regular grid are added by the loops below.
    std::vector<Expected> table {
        { "inGain", { 8, 32, 112, 167 } },        { "outGain", { 8, 38, 132, 109 } },
        { "outWidth", { 8, 147, 132, 109 } },     { "limCeiling", { 8, 256, 132, 109 } },
        { "limOn", { 90, 5, 50, 19 } },           { "gateThreshold", { 8, 32, 129, 151 } },
        { "gateRelease", { 137, 32, 129, 151 } }, { "gateTrack", { 72, 246, 130, 24 } },
        { "compSustain", { 8, 32, 129, 151 } },   { "compAttack", { 137, 32, 129, 151 } },
        { "compLevel", { 8, 183, 129, 151 } },    { "compBlend", { 137, 183, 129, 151 } },
        { "drvType", { 8, 32, 259, 26 } },        { "drvDrive", { 8, 62, 129, 136 } },
        { "drvTone", { 137, 62, 129, 136 } },     { "drvLevel", { 8, 198, 129, 136 } },
        { "drvBlend", { 137, 198, 129, 136 } },   { "bstGain", { 8, 32, 129, 151 } },
        { "bstTight", { 137, 32, 129, 151 } },    { "bstTone", { 8, 183, 129, 151 } },
        { "ampModel", { 8, 32, 230, 26 } },       { "ampBright", { 248, 32, 80, 26 } },
        { "ampSag", { 8, 199, 96, 135 } },        { "ampBlend", { 104, 199, 96, 135 } },
        { "ampMidFreq", { 388, 217, 200, 44 } },  { "ampUltraLo", { 378, 281, 105, 24 } },
        { "ampUltraHi", { 493, 281, 105, 24 } },  { "ampCaptureSize", { 680, 199, 96, 135 } },
        { "cabModel", { 8, 32, 234, 26 } },       { "cabLowCut", { 8, 62, 117, 136 } },
        { "cabHighCut", { 125, 62, 117, 136 } },  { "micMix", { 8, 198, 117, 136 } },
        { "micBInvert", { 208, 5, 30, 19 } },     { "modMode", { 8, 32, 159, 26 } },
        { "modRate", { 8, 62, 79, 136 } },        { "modDepth", { 87, 62, 79, 136 } },
        { "modFeedback", { 8, 198, 79, 136 } },   { "modMix", { 87, 198, 79, 136 } },
        { "dlyMode", { 8, 32, 156, 26 } },        { "dlySync", { 170, 32, 157, 26 } },
        { "dblAmount", { 8, 62, 79, 136 } },      { "dblDetune", { 87, 62, 79, 136 } },
        { "dblDelay", { 166, 62, 79, 136 } },     { "dblWidth", { 8, 198, 79, 136 } },
        { "dblDrift", { 87, 198, 79, 136 } },     { "revType", { 8, 32, 160, 26 } },
    };

    const char* ampRow[] { "ampGain",     "ampBass",  "ampMid",    "ampTreble",
                           "ampPresence", "ampDepth", "ampMaster", "ampLevel" };
    // Eight columns share the card's width less 8 pixels on each side: (790 - 16) / 8 = 96,
    // rounded down. The second row starts at 64 + 135 = 199, where ampSag stands in the table
    // above.
    for (int i = 0; i < 8; ++i)
        table.push_back ({ ampRow[i], { 8 + 96 * i, 64, 96, 135 } });
    for (int i = 0; i < 5; ++i)
        table.push_back ({ "geq" + juce::String (i + 1), { 14 + 59 * i, 36, 59, 294 } });
    for (auto mic : { "micA", "micB" })
        for (auto [suffix, r] : { std::pair<const char*, R> { "Source", { 8, 32, 124, 26 } },
                                  { "Type", { 138, 32, 124, 26 } },
                                  { "Pos", { 8, 62, 127, 224 } },
                                  { "Dist", { 135, 62, 127, 224 } } })
            table.push_back ({ juce::String (mic) + suffix, r });
    const char* delayKnobs[] { "dlyTime", "dlyFeedback", "dlyHp", "dlyLp", "dlyDuck", "dlyWidth", "dlyMix" };
    // Four to a row, so i % 4 is the column and i / 4 the row. dlyWidth, at i = 5, lands at x = 8
    // + 79 = 87 and y = 62 + 136 = 198.
    for (int i = 0; i < 7; ++i)
        table.push_back ({ delayKnobs[i], { 8 + 79 * (i % 4), 62 + 136 * (i / 4), 79, 136 } });
    const char* reverbKnobs[] { "revDecay",  "revPredelay", "revSize",  "revDamp",
                                "revLowCut", "revDuck",     "revWidth", "revMix" };
    for (int i = 0; i < 8; ++i)
        table.push_back ({ reverbKnobs[i], { 8 + 79 * (i % 4), 62 + 136 * (i / 4), 79, 136 } });
    const char* bands[] { "LOW", "L-MID", "MID", "H-MID", "HIGH" };
    for (int k = 0; k < 5; ++k)
        table.push_back ({ bands[k], { 9 + 58 * k, 32, 56, 22 } });
    // The position depends on j alone: the knobs of all five bands lie on the same three places,
    // one set over the other.
    for (int band = 1; band <= 5; ++band)
        for (auto [j, suffix] : { std::pair { 0, "Freq" }, { 1, "Gain" }, { 2, "Q" } })
            table.push_back ({ "eq" + juce::String (band) + suffix, { 8 + 98 * j, 138, 98, 120 } });

    for (const auto& e : table)
        expectInSection (e);

    // Both impulse loaders, and the Amp Head's second row ending 4 pixels above the card's edge.
    int loaders = 0;
    // Walks the list instead of the map, which keeps just one of the two loaders. The count
    // afterwards makes sure that both were really checked.
    for (const auto& item : listPanelItems (open.panel))
        if (item.identifier == "IrLoader")
        {
            EXPECT_EQ (inSection (item, items), R (18, 288, 234, 44)) << item.parent;
            ++loaders;
        }
    EXPECT_EQ (loaders, 2);
    EXPECT_EQ (inSection (items["ampSag"], items).getBottom(), 338 - 4);
}

TEST_F (MainPanelLayout, PowerSwitchesSitInTheSectionCorner)
{
    int switches = 0;
    for (const auto& item : listPanelItems (open.panel))
        if (item.kind == "switch")
        {
            const auto section = items.at (item.parent).bounds;
            // The switch is 18 pixels square and ends 8 pixels before the section's right edge, so
            // it follows the section's width: x is 764 in the 790-wide Amp Head and 244 in a
            // microphone's 270.
            EXPECT_EQ (inSection (item, items), R (section.getWidth() - 26, 5, 18, 18)) << item.identifier;
            ++switches;
        }
    // Without the count the test would also pass if no part were listed as a switch.
    EXPECT_EQ (switches, 13); // every section but Input, Output and Mic A
}

TEST_F (MainPanelLayout, PedalSectionsStandInChainOrder)
{
    struct Case
    {
        ChainOrder order;
        int gate, comp, drive, boost;
    };
    // An order lists the pedals from first to last, with 0 the gate, 1 the compressor, 2 the drive
    // and 3 the boost. The slots are 275 + 8 = 283 pixels apart. In { 1, 3, 0, 2 } the gate is
    // third and so stands at 148 + 2 * 283 = 714.
    const Case cases[] {
        { { 0, 1, 2, 3 }, 148, 431, 714, 997 },
        { { 2, 0, 1, 3 }, 431, 714, 148, 997 }, // drive, gate, compressor, boost
        { { 3, 2, 1, 0 }, 997, 714, 431, 148 },
        { { 1, 3, 0, 2 }, 714, 148, 997, 431 },
    };
    for (const auto& c : cases)
    {
        open.processor.setChainOrder (c.order);
        // The panel takes up a new order on its tick, so without this call the sections would
        // still be in their old places.
        open.panel.tick();
        // The fixture's own list was made before the order changed, so a new one is needed for
        // each case.
        const auto now = itemsById (open.panel);
        const std::tuple<const char*, const char*, int> expected[] { { "Noise Gate", "gateThreshold", c.gate },
                                                                     { "Compressor", "compSustain", c.comp },
                                                                     { "Drive", "drvDrive", c.drive },
                                                                     { "Boost", "bstGain", c.boost } };
        for (auto [title, firstControl, x] : expected)
        {
            EXPECT_EQ (now.at (title).bounds, R (x, 430, 275, 338)) << title << " order " << formatChainOrder (c.order);
            // The controls travel with their section.
            EXPECT_TRUE (now.at (title).bounds.contains (now.at (firstControl).bounds)) << firstControl;
        }
        EXPECT_EQ (open.panel.getLaidOutOrder(), c.order);
    }
}

TEST (MainPanelLayoutRules, PedalSlotsFromAnInvalidOrderFallBackToTheDefault)
{
    // Pedal 1 appears twice and pedal 0 not at all, so the gate has no slot of its own. All four
    // pedals have to fall back together, or two could end up in the same place.
    const ChainOrder broken { 1, 1, 2, 3 };
    for (auto id : { SectionId::gate, SectionId::compressor, SectionId::drive, SectionId::boost })
        EXPECT_EQ (sectionBounds (id, broken), sectionBounds (id, defaultChainOrder));
}

TEST (MainPanelLayoutRules, GridFillsRowsWithEqualCells)
{
    // Seven items in four columns need two rows. A cell is 319 / 4 = 79 wide, with 3 pixels left
    // over on the right, and 272 / 2 = 136 high. Item 4 starts the second row.
    const auto cells = layoutGrid (7, 4, { 8, 62, 319, 272 });
    ASSERT_EQ (cells.size(), 7u);
    EXPECT_EQ (cells[0], R (8, 62, 79, 136));
    EXPECT_EQ (cells[3], R (245, 62, 79, 136));
    EXPECT_EQ (cells[4], R (8, 198, 79, 136));
    EXPECT_TRUE (layoutGrid (0, 3, { 0, 0, 100, 100 }).empty());
    // Zero columns are read as one.
    EXPECT_EQ (layoutGrid (2, 0, { 0, 0, 100, 100 })[1], R (0, 50, 100, 50));
}

TEST (MainPanelLayoutRules, ContentsStayInsideSectionsOfOtherSizes)
{
    // The rules hold for any card size the sections could be given, down to
    // cards too small for their title row.
    const std::pair<int, int> sizes[] { { 790, 338 }, { 400, 300 }, { 200, 150 }, { 120, 90 }, { 60, 40 }, { 16, 36 } };
    for (int s = 0; s < numSections; ++s)
        for (auto [w, h] : sizes)
        {
            const R card (0, 0, w, h);
            for (const auto& r : layoutSectionContents ((SectionId) s, w, h))
            {
                EXPECT_GE (r.getWidth(), 0);
                EXPECT_GE (r.getHeight(), 0);
                // A part that finds no room may come out empty, and then its position doesn't
                // matter. Its width and height still must not be negative.
                if (! r.isEmpty())
                {
                    EXPECT_TRUE (card.contains (r))
                        << "section " << s << " at " << w << "x" << h << ": " << r.toString();
                }
            }
        }
}

TEST (MainPanelLayoutRules, LessRegularRectanglesFollowTheirRules)
{
    // A wider Amp Head: the model choice stops at 230, Mid Freq at 200, both centred over columns 3..6.
    const auto amp = layoutSectionContents (SectionId::ampHead, 1016, 400);
    // One column is 125 wide, so columns 3 to 6 run from 383 to 883 with their centre at 633. Mid
    // Freq then starts at 383 + (500 - 200) / 2 = 533.
    const int u = 1000 / 8;
    EXPECT_EQ (amp[0].getWidth(), 230);
    EXPECT_EQ ((amp[12].getX() + amp[13].getRight()) / 2, 8 + 3 * u + 2 * u); // ULTRA LO and HI as a pair
    EXPECT_EQ (amp[13].getX() - amp[12].getRight(), 10);
    EXPECT_EQ (amp[14].getWidth(), 200);
    EXPECT_EQ (amp[14].getX(), 8 + 3 * u + (4 * u - 200) / 2);

    // Two side-by-side selectors: the second takes the rest after a 6-pixel gap.
    const auto delay = layoutSectionContents (SectionId::delay, 301, 338);
    EXPECT_EQ (delay[0].getWidth(), 285 / 2 - 3);
    EXPECT_EQ (delay[1].getX(), delay[0].getRight() + 6);
    EXPECT_EQ (delay[1].getRight(), 8 + 285);

    // Post EQ knobs stay 120 high and centred under the buttons when the card grows.
    const auto eq = layoutSectionContents (SectionId::postEq, 310, 500);
    EXPECT_EQ (eq[0].getHeight(), 120);
    // The room for the knobs runs from 62 to 496, 4 above the card's edge, which puts them at 62 +
    // 157 = 219. The same rule at the design height of 338 gives 62 + 76 = 138, as in the table of
    // controls.
    EXPECT_EQ (eq[0].getY(), 62 + (496 - 62 - 120) / 2);
}
