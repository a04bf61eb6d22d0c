/*
 * Turns section ids, card sizes and the pedal order into integer rectangles, with no mutable
 * state. sectionBounds places a card in panel pixels, while layoutSectionContents works in the
 * card's own coordinates: layoutUnclipped picks the arrangement for the section inside its content
 * area, and the result is then cut to the card. Most arrangements are built from the same
 * selector-row and grid helpers. A cell is identified only by its index in the returned vector, so
 * the order of the pushes must stay equal to the order in which the section's controls are
 * created.
 */
#include "editor/MainPanelLayout.h"

#include <algorithm>

namespace vrig
{
namespace
{
constexpr int pedalGap = 8;

// Clamps the size but not the position, so margins subtracted from a small card end in a zero
// width or height instead of a negative one.
Bounds rect (int x, int y, int w, int h) noexcept { return { x, y, std::max (0, w), std::max (0, h) }; }

// A leading selector across the top of the content area.
Bounds choiceRow (Bounds c) noexcept { return rect (c.getX(), c.getY(), c.getWidth(), std::min (c.getHeight(), 26)); }

// What stays for the knobs under the selector row and its 4-pixel gap.
Bounds belowChoiceRow (Bounds c) noexcept { return rect (c.getX(), c.getY() + 30, c.getWidth(), c.getHeight() - 30); }

// Two selectors side by side, the second taking what the first leaves.
std::pair<Bounds, Bounds> twoChoices (Bounds c) noexcept
{
    const auto row = choiceRow (c);
    // Half the width less 3, which with the 6-pixel gap gives equal halves when the width is even:
    // 254 gives 124 + 6 + 124. Below 6 pixels the first selector gets zero width.
    const int first = std::max (0, std::min (c.getWidth(), c.getWidth() / 2 - 3));
    return { rect (c.getX(), c.getY(), first, row.getHeight()),
             rect (c.getX() + first + 6, c.getY(), c.getWidth() - first - 6, row.getHeight()) };
}

void append (std::vector<Bounds>& to, const std::vector<Bounds>& more)
{
    to.insert (to.end(), more.begin(), more.end());
}

// The selector is index 0 and the knobs follow from index 1; the reverb case relies on this to
// resize its selector.
std::vector<Bounds> choiceAndGrid (Bounds c, int knobs, int columns)
{
    std::vector<Bounds> out { choiceRow (c) };
    append (out, layoutGrid (knobs, columns, belowChoiceRow (c)));
    return out;
}

std::vector<Bounds> outputContents (int w, Bounds c)
{
    auto out = layoutGrid (3, 1, rect (c.getX(), c.getY() + 6, c.getWidth(), c.getHeight() - 6));
    // The limiter switch sits in the title row, above the content area, so it is placed from the
    // card's full width: 148 wide puts it at x 90, ending 8 pixels before the edge.
    out.push_back (rect (w - 58, 5, 50, 19));
    return out;
}

std::vector<Bounds> gateContents (Bounds c)
{
    // Rounds up, so with an odd height the knobs get the extra pixel and both parts still add up
    // to the full height.
    const int knobHeight = c.getHeight() - c.getHeight() / 2;
    auto out = layoutGrid (2, 2, rect (c.getX(), c.getY(), c.getWidth(), knobHeight));
    const auto rest = rect (c.getX(), c.getY() + knobHeight, c.getWidth(), c.getHeight() / 2);
    const int pillWidth = std::min (c.getWidth(), 130);
    const int pillHeight = std::min (rest.getHeight(), 24);
    // Centres the pill in the lower part. In a card of 275 x 338 the content is 259 x 302 at (8,
    // 32), so the pill lands at x 8 + 64 = 72 and y 183 + 63 = 246.
    out.push_back (rect (rest.getX() + (rest.getWidth() - pillWidth) / 2,
                         rest.getY() + (rest.getHeight() - pillHeight) / 2, pillWidth, pillHeight));
    return out;
}

// Fills a top row from left to right, then two knob rows of equal height below it. In the card of
// 790 x 338 the knob rows start at y 64 and 199, each 135 high. The push order differs from the
// order on screen, because it follows the control list and not the position.
std::vector<Bounds> ampHeadContents (Bounds c)
{
    const auto row = choiceRow (c);
    const int modelWidth = std::min (c.getWidth(), 230);
    const int remaining = c.getWidth() - modelWidth;
    // The gap shrinks first when little is left after the model selector, so BRIGHT's width can
    // reach zero but not go below it.
    const int gap = std::min (remaining, 10);

    std::vector<Bounds> out { rect (c.getX(), c.getY(), modelWidth, row.getHeight()) };
    const auto bright = rect (c.getX() + modelWidth + gap, c.getY(), std::min (remaining - gap, 80), row.getHeight());

    const int firstTop = std::min (c.getBottom(), row.getBottom() + 6);
    const int knobHeight = std::max (0, c.getBottom() - firstTop);
    const int firstHeight = knobHeight / 2;
    const int secondTop = firstTop + firstHeight;
    const int secondHeight = knobHeight - firstHeight;
    append (out, layoutGrid (8, 8, rect (c.getX(), firstTop, c.getWidth(), firstHeight)));

    // The same column width as the eight-column grid above, so the knobs of the second row line up
    // under those of the first.
    const int u = c.getWidth() / 8;
    out.push_back (rect (c.getX(), secondTop, u, secondHeight));
    out.push_back (rect (c.getX() + u, secondTop, u, secondHeight));
    out.push_back (bright);

    // Mid Freq above the two ULTRA switches, both centred over columns 3 to 6.
    const int spanX = c.getX() + 3 * u;
    const int spanWidth = 4 * u;
    // Height left after 14 pixels at the top and 14 at the bottom: 135 - 28 = 107. The upper part
    // l, here 53, holds Mid Freq and the rest holds the switches.
    const int r = secondHeight - 28;
    // Division rounds towards zero, so for a negative r the half would be larger than r; the min
    // keeps l from exceeding it.
    const int l = std::min (r, r / 2);
    const int pairX = spanX + (spanWidth - (105 + 10 + 105)) / 2;
    // Centres the 24-pixel switches in the lower part: 199 + 14 + 53 + (107 - 53 - 24) / 2 = 281.
    // Mid Freq spans 217 to 261, so the two do not touch.
    const int pairY = secondTop + 14 + l + (r - l - 24) / 2;
    out.push_back (rect (pairX, pairY, 105, 24));
    out.push_back (rect (pairX + 115, pairY, 105, 24));

    const int midWidth = std::min (spanWidth, 200);
    out.push_back (rect (spanX + (spanWidth - midWidth) / 2, secondTop + 14 + (l - 44) / 2, midWidth, 44));

    // The amp source choice and the capture row after BRIGHT.
    const int sourceX = std::min (c.getRight(), bright.getRight() + 10);
    const int sourceWidth = std::min (c.getRight() - sourceX, 96);
    out.push_back (rect (sourceX, c.getY(), sourceWidth, row.getHeight()));
    // The capture row takes all that remains to the content's right edge, 442 to 782 in the design
    // size. The min stops its start from passing that edge, which would otherwise move it outside
    // a narrow card.
    const int loaderX = std::min (c.getRight(), sourceX + sourceWidth + 8);
    out.push_back (rect (loaderX, c.getY(), c.getRight() - loaderX, row.getHeight()));

    // Capture Size under the Output level: the capture's two controls in the
    // last column, below the capture row.
    out.push_back (rect (c.getX() + 7 * u, secondTop, u, secondHeight));
    return out;
}

std::vector<Bounds> micContents (Bounds c, bool withPolarity, int w)
{
    const auto [source, type] = twoChoices (c);
    std::vector<Bounds> out { source, type };
    const auto below = belowChoiceRow (c);
    // Reserves 48 pixels at the bottom for the 44-pixel impulse loader with 2 above and 2 below.
    // On a small card this goes negative, hence the clamp where the loader is placed.
    const int knobHeight = below.getHeight() - 48;
    append (out, layoutGrid (2, 2, rect (c.getX(), below.getY(), c.getWidth(), knobHeight)));
    // Pushed before the loader, so the loader has index 4 in Mic A but 5 in Mic B.
    if (withPolarity)
        out.push_back (rect (w - 62, 5, 30, 19)); // left of the power switch
    out.push_back (rect (c.getX() + 10, below.getY() + std::max (0, knobHeight) + 2, c.getWidth() - 20, 44));
    return out;
}

// Each band gets the same three cells, so the knobs of the five bands lie on top of one another.
// Knob j of band b has index 3 * b + j, and the band buttons start at index 15.
std::vector<Bounds> postEqContents (Bounds c)
{
    const int spacing = c.getWidth() / numEqBands;
    const int buttonHeight = std::min (c.getHeight(), 22);
    const int rowHeight = std::max (0, std::min (c.getHeight() - 30, 120));
    const int underTop = c.getY() + buttonHeight + 8;
    // Centres the knob row in the space under the buttons: in the card of 310 x 338 that is 62 +
    // (334 - 62 - 120) / 2 = 138.
    const int rowY = underTop + (c.getBottom() - underTop - rowHeight) / 2;
    const int column = c.getWidth() / 3;

    std::vector<Bounds> out;
    for (int band = 0; band < numEqBands; ++band)
        for (int j = 0; j < 3; ++j)
            out.push_back (rect (c.getX() + j * column, rowY, column, rowHeight));
    for (int k = 0; k < numEqBands; ++k)
        out.push_back (rect (c.getX() + 1 + k * spacing, c.getY(), spacing - 2, buttonHeight));
    return out;
}
} // namespace

int pageOfSection (SectionId section) noexcept
{
    switch (section)
    {
        case SectionId::input:
        case SectionId::output: return -1;
        case SectionId::gate:
        case SectionId::compressor:
        case SectionId::drive:
        case SectionId::boost: return 0;
        case SectionId::ampHead:
        case SectionId::graphicEq: return 1;
        case SectionId::cabinet:
        case SectionId::micA:
        case SectionId::micB:
        case SectionId::postEq: return 2;
        case SectionId::modulation:
        case SectionId::delay:
        case SectionId::doubler:
        case SectionId::reverb: return 3;
    }
    // Reached just for a value outside the enum; leaving out a default label lets compilers warn
    // when a new section has no page.
    return -1;
}

int pedalKindOfSection (SectionId section) noexcept
{
    // Relies on gate, compressor, drive and boost being consecutive in SectionId and in the order
    // of the pedal kinds: drive is 4 - 2 = 2. Reordering the enum breaks this mapping.
    const int index = (int) section - (int) SectionId::gate;
    return index >= 0 && index < 4 ? index : -1;
}

Bounds pageButtonBounds (int page) noexcept
{
    static const Bounds buttons[numPages] {
        { 148, 398, 110, 24 }, { 264, 398, 90, 24 }, { 360, 398, 120, 24 }, { 486, 398, 100, 24 }
    };
    return buttons[juce::jlimit (0, numPages - 1, page)];
}

Bounds pageHintBounds() noexcept
{
    const auto last = pageButtonBounds (numPages - 1);
    return { last.getRight() + 16, last.getY(), 600, 24 };
}

Bounds sectionBounds (SectionId section, const ChainOrder& order) noexcept
{
    if (const int kind = pedalKindOfSection (section); kind >= 0)
    {
        // A valid order contains every kind, so the search below finds a slot from 0 to 3 and not
        // the end.
        const auto& used = isValidChainOrder (order) ? order : defaultChainOrder;
        const int slot = (int) (std::find (used.begin(), used.end(), kind) - used.begin());
        const auto area = PanelBounds::pedalArea;
        // Three gaps between four cards: (1124 - 24) / 4 = 275, so slot 2 starts at 148 + 2 * 283
        // = 714.
        const int width = (area.getWidth() - 3 * pedalGap) / 4;
        const int x = area.getX() + slot * (width + pedalGap);
        // The last slot takes whatever the divisions left over.
        return { x, area.getY(), slot == 3 ? area.getRight() - x : width, area.getHeight() };
    }

    switch (section)
    {
        case SectionId::input: return { 12, 398, 128, 370 };
        case SectionId::output: return { 1280, 398, 148, 370 };
        case SectionId::ampHead: return { 148, 430, 790, 338 };
        case SectionId::graphicEq: return { 946, 430, 326, 338 };
        case SectionId::cabinet: return { 148, 430, 250, 338 };
        case SectionId::micA: return { 406, 430, 270, 338 };
        case SectionId::micB: return { 684, 430, 270, 338 };
        case SectionId::postEq: return { 962, 430, 310, 338 };
        case SectionId::modulation: return { 148, 430, 175, 338 };
        case SectionId::delay: return { 331, 430, 335, 338 };
        case SectionId::doubler: return { 674, 430, 255, 338 };
        case SectionId::reverb: return { 937, 430, 335, 338 };
        case SectionId::gate:
        case SectionId::compressor:
        case SectionId::drive:
        case SectionId::boost: break; // placed above
    }
    return {};
}

// Leaves 8 pixels at each side, 32 for the title row and 4 at the bottom.
Bounds sectionContentArea (int width, int height) noexcept { return rect (8, 32, width - 16, height - 36); }

std::vector<Bounds> layoutGrid (int count, int columns, Bounds area)
{
    std::vector<Bounds> cells;
    if (count <= 0)
        return cells;
    const int n = std::max (1, columns);
    // Rounds up, so five cells in three columns take two rows, the last one filled from the left.
    // Pixels lost in the divisions stay empty at the right and bottom edges.
    const int rows = (count + n - 1) / n;
    const int cellWidth = area.getWidth() / n;
    const int cellHeight = area.getHeight() / std::max (1, rows);
    for (int i = 0; i < count; ++i)
        cells.push_back (
            rect (area.getX() + (i % n) * cellWidth, area.getY() + (i / n) * cellHeight, cellWidth, cellHeight));
    return cells;
}

static std::vector<Bounds> layoutUnclipped (SectionId section, int width, int height);

std::vector<Bounds> layoutSectionContents (SectionId section, int width, int height)
{
    // Fixed sizes (switches, loaders) cannot shrink with a small card; they
    // are cut to it rather than sticking out.
    const Bounds card (0, 0, std::max (0, width), std::max (0, height));
    auto cells = layoutUnclipped (section, width, height);
    // Cells are changed in place and none is dropped, so the indices stay matched to the controls.
    for (auto& cell : cells)
    {
        const auto inside = cell.getIntersection (card);
        cell = inside.isEmpty() ? Bounds (card.getConstrainedPoint (cell.getPosition()), {}) : inside;
    }
    return cells;
}

static std::vector<Bounds> layoutUnclipped (SectionId section, int width, int height)
{
    const auto c = sectionContentArea (width, height);

    switch (section)
    {
        case SectionId::input: return { rect (c.getX(), c.getY(), c.getWidth(), c.getHeight() / 2) };
        case SectionId::output: return outputContents (width, c);
        case SectionId::gate: return gateContents (c);
        case SectionId::compressor: return layoutGrid (4, 2, c);
        case SectionId::drive: return choiceAndGrid (c, 4, 2);
        case SectionId::boost: return layoutGrid (3, 2, c);
        case SectionId::ampHead: return ampHeadContents (c);
        case SectionId::graphicEq: return layoutGrid (5, 5, c.reduced (6, 4));
        case SectionId::cabinet: return choiceAndGrid (c, 3, 2);
        case SectionId::micA: return micContents (c, false, width);
        case SectionId::micB: return micContents (c, true, width);
        case SectionId::postEq: return postEqContents (c);
        case SectionId::modulation: return choiceAndGrid (c, 4, 2);
        case SectionId::delay:
        {
            const auto [mode, sync] = twoChoices (c);
            std::vector<Bounds> out { mode, sync };
            append (out, layoutGrid (7, 4, belowChoiceRow (c)));
            return out;
        }
        // Has no selector, but leaves that row free so its knobs start level with those of the
        // other effects.
        case SectionId::doubler: return layoutGrid (5, 3, belowChoiceRow (c));
        case SectionId::reverb:
        {
            auto out = choiceAndGrid (c, 8, 4);
            // Half the width, rounded up: 319 gives 160.
            out[0].setWidth (c.getWidth() - c.getWidth() / 2);
            return out;
        }
    }
    return {};
}

} // namespace vrig
