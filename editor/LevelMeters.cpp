/*
 * Turns peaks and gain reduction into falling levels, held peaks and lit segments. Each update
 * converts the readings to dB, applies the fall and the hold, then calls refresh, which repaints
 * only if the segments differ from those last shown. Painting and refresh both derive their
 * segments from litCount and holdSegment, so the comparison matches what is drawn. Geometry comes
 * from static functions of the size alone, and the spoken text is built from the held peaks and
 * the reduction level.
 */
#include "editor/LevelMeters.h"

#include "editor/DisplayAccessibility.h"
#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"

#include <cmath>

namespace vrig
{
namespace
{
constexpr float levelFallDb = 1.2f;     // per tick: 72 dB/s
constexpr float reductionFallDb = 0.6f; // per tick: 36 dB/s
constexpr float levelRangeDb = 60.0f, reductionRangeDb = 24.0f;
constexpr float loudestPeak = 1.0e6f; // +120 dBFS: anything above is a broken signal, shown full
constexpr int labelHeight = 14, segmentPitch = 4, segmentHeight = 3;

constexpr const char* labels[LevelMeters::numMeters] { "IN", "OUT", "GR" };

float peakToDb (float peak) noexcept
{
    // Also sends NaN to the floor.
    if (! (peak > 0.0f))
        return LevelMeters::floorDb;
    // A peak of 0.5 reads about -6 dB. The cap also turns an infinite peak into 120 dB, so the
    // falling level stays finite and can come down again.
    return juce::jmax (LevelMeters::floorDb, 20.0f * std::log10 (juce::jmin (peak, loudestPeak)));
}

// NaN and infinity read as no reduction, because a level that took either could not fall back by
// subtraction.
float validReduction (float db) noexcept { return std::isfinite (db) ? juce::jlimit (0.0f, 1000.0f, db) : 0.0f; }

// The 4 pixels are the margins of 2 above and below the segments inside the well.
int wellHeight (int meterHeight) noexcept { return juce::jmax (0, meterHeight - labelHeight - 4); }

juce::Colour levelColour (float position) noexcept
{
    // On the 60 dB scale 0.75 is -15 dB and 0.9 is -6 dB.
    return position > 0.9f ? Palette::red : position > 0.75f ? Palette::amber : Palette::teal;
}

juce::String levelText (const char* name, float db)
{
    if (db <= -levelRangeDb)
        return juce::String (name) + " below -60 dB";
    return juce::String (name) + " " + juce::String (juce::roundToInt (db)) + " dB";
}
} // namespace

LevelMeters::LevelMeters()
{
    setComponentID ("LevelMeters");
    setTitle ("Level meters");
    setTooltip (
        "Input and output peak level (-60 to 0 dBFS) and gain reduction of compressor and limiter (0 to 24 dB)");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

LevelMeters::~LevelMeters() = default;

//==============================================================================
void LevelMeters::update (float inPeak, float outPeak, float gainReduction)
{
    const float peaks[2] { peakToDb (inPeak), peakToDb (outPeak) };
    for (size_t m = 0; m < 2; ++m)
    {
        // A level of -10 dB followed by silence reads -11.2 on the next tick; a louder peak takes
        // over at once. Peaks stop at floorDb, so the level does too.
        levels[m] = juce::jmax (levels[m] - levelFallDb, peaks[m]);
        // The age grows only on ticks whose peak is below the hold, as the second test is skipped
        // otherwise. On the 61st such tick the hold drops straight to the current peak; an equal
        // peak restarts the wait.
        if (peaks[m] >= holds[m] || ++holdAges[m] > holdTicks)
        {
            holds[m] = peaks[m];
            holdAges[m] = 0;
        }
    }
    reductionLevel = juce::jmax (reductionLevel - reductionFallDb, validReduction (gainReduction));
    refresh();
}

void LevelMeters::refresh()
{
    // Repaint only when a segment goes on or off.
    std::array<int, numMeters * 2> segments;
    // Each meter fills two entries, its lit count and its hold segment, since the hold can move
    // while the lit count stays.
    for (int m = 0; m < numMeters; ++m)
    {
        const int count = segmentCount (meterAreas (getWidth(), getHeight())[(size_t) m].getHeight());
        segments[(size_t) (2 * m)] = litCount (m, count);
        segments[(size_t) (2 * m + 1)] = holdSegment (m, count);
    }
    if (segments != shownSegments)
    {
        shownSegments = segments;
        repaint();
    }

    // Outside the test above, because the rounded dB in the text can change while no segment does.
    notifyValueIfChanged (*this, getAccessibleValueText(), announced);
}

float LevelMeters::getLevel (int meter) const noexcept
{
    // Indices other than the reduction meter's are clamped to the two level meters, so 5 reads the
    // output.
    return meter == reduction ? reductionLevel : levels[(size_t) juce::jlimit (0, 1, meter)];
}

float LevelMeters::getHold (int meter) const noexcept
{
    return meter == reduction ? 0.0f : holds[(size_t) juce::jlimit (0, 1, meter)];
}

//==============================================================================
std::array<juce::Rectangle<int>, LevelMeters::numMeters> LevelMeters::meterAreas (int width, int height)
{
    const int w = juce::jmax (0, width - 4);
    // A width of 60 gives w 56 and columns of 17: input at x 2, output at 21. The reduction meter
    // starts at 40 and takes the remaining 18, so the rounding loss ends up there.
    const int column = juce::jmax (0, (w - 4) / 3);
    const juce::Rectangle<int> in (2, 0, juce::jmin (w, column), height);
    const juce::Rectangle<int> out (in.getRight() + 2, 0, column, height);
    const int grX = out.getRight() + 2;
    return { in, out, { grX, 0, juce::jmax (0, w + 2 - grX), height } };
}

int LevelMeters::segmentCount (int meterHeight)
{
    // The last segment needs no gap after it, hence the + 1: a height of 200 has a well of 182 and
    // 183 / 4 = 45 segments. The minimum of 1 keeps the divisions by the count valid in a tiny
    // strip.
    return juce::jmax (1, (wellHeight (meterHeight) + 1) / segmentPitch);
}

float LevelMeters::fillFraction (int meter) const noexcept
{
    if (meter == reduction)
        return juce::jlimit (0.0f, 1.0f, reductionLevel / reductionRangeDb);
    return juce::jlimit (0.0f, 1.0f, (getLevel (meter) + levelRangeDb) / levelRangeDb);
}

int LevelMeters::holdSegment (int meter, int count) const noexcept
{
    if (meter == reduction)
        return -1;
    const float h = juce::jlimit (0.0f, 1.0f, (getHold (meter) + levelRangeDb) / levelRangeDb);
    // A hold of -30 dB with 45 segments is segment 22. At 0 dB the product is 45, one past the
    // end, so it is capped at 44.
    return h > 0.0f ? juce::jmin (count - 1, (int) std::floor (h * (float) count)) : -1;
}

int LevelMeters::litCount (int meter, int count) const noexcept
{
    const float fill = fillFraction (meter);
    int lit = 0;
    // A segment lights once the fill reaches its middle: a fill of 0.5 with 10 segments passes
    // 0.45 but not 0.55, which lights 5.
    while (lit < count && fill >= ((float) lit + 0.5f) / (float) count)
        ++lit;
    return lit;
}

LevelMeters::Segment LevelMeters::getSegment (int meter, int index) const
{
    meter = juce::jlimit (0, numMeters - 1, meter);
    const auto area = meterAreas (getWidth(), getHeight())[(size_t) meter];
    const int count = segmentCount (area.getHeight());
    const float position = ((float) index + 0.5f) / (float) count;

    Segment s;
    s.lit = index < litCount (meter, count);
    int y;
    if (meter == reduction)
    {
        // Gain reduction hangs from the top.
        y = area.getY() + 2 + segmentPitch * index;
        s.colour = Palette::red;
    }
    else
    {
        // Segment 0 takes the lowest 3 pixels inside the margin, and each further one sits 4
        // pixels higher.
        y = area.getY() + 2 + wellHeight (area.getHeight()) - segmentPitch * (index + 1) + 1;
        s.colour = levelColour (position);
        // The held peak shows as a single lit segment, usually with dark ones between it and the
        // level.
        s.lit = s.lit || index == holdSegment (meter, count);
    }
    s.bounds = juce::Rectangle<int> (area.getX() + 2, y, juce::jmax (0, area.getWidth() - 4), segmentHeight).toFloat();
    return s;
}

juce::String LevelMeters::getAccessibleValueText() const
{
    // The held peaks: they change at most once a second unless the level rises.
    return levelText ("Input", holds[input]) + ", " + levelText ("output", holds[output]) + ", gain reduction "
        + juce::String (juce::roundToInt (reductionLevel)) + " dB";
}

std::unique_ptr<juce::AccessibilityHandler> LevelMeters::createAccessibilityHandler()
{
    return makeReadoutAccessibility (*this, [this] { return getAccessibleValueText(); });
}

void LevelMeters::focusGained (FocusChangeType) { repaint(); }

void LevelMeters::focusLost (FocusChangeType) { repaint(); }

//==============================================================================
void LevelMeters::paint (juce::Graphics& g)
{
    const auto areas = meterAreas (getWidth(), getHeight());
    for (int m = 0; m < numMeters; ++m)
    {
        const auto area = areas[(size_t) m];
        g.setFont (boldFont (9.0f, 0.06f));
        g.setColour (Palette::orange.withAlpha ((juce::uint8) 217));
        // The label box is 4 pixels wider than its column on both sides, so a narrow column does
        // not cut the text.
        g.drawText (
            labels[m],
            juce::Rectangle<int> (area.getX() - 4, area.getBottom() - labelHeight, area.getWidth() + 8, labelHeight),
            juce::Justification::centred, false);
        drawInsetWell (g, area.withTrimmedBottom (labelHeight).toFloat(), 2.0f);

        const int count = segmentCount (area.getHeight());
        for (int i = 0; i < count; ++i)
        {
            const auto s = getSegment (m, i);
            g.setColour (s.lit ? s.colour : s.colour.withAlpha ((juce::uint8) 26));
            g.fillRect (s.bounds);
            if (s.lit)
            {
                // A faint 4 pixel band over the 3 pixel segment gives lit segments a glow.
                g.setColour (s.colour.withAlpha ((juce::uint8) 64));
                g.fillRect (juce::Rectangle<float> ((float) area.getX() + 1.0f, s.bounds.getY() - 0.5f,
                                                    juce::jmax (0.0f, (float) area.getWidth() - 2.0f), 4.0f));
            }
        }
    }
}

void LevelMeters::paintOverChildren (juce::Graphics& g)
{
    if (hasKeyboardFocus (false))
        drawFocusRing (g, getLocalBounds().toFloat().reduced (1.0f), 3.0f);
}

} // namespace vrig
