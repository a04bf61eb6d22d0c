/*
 * Wraps text greedily by measured width and formats the latency readout. Each pass takes one line
 * off the front of the remaining text, until the rest fits or the last permitted line takes all of
 * it, shortened if too wide. Nothing is kept between calls.
 */
#include "editor/StatusText.h"

namespace vrig
{
namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

bool fits (const juce::Font& font, const juce::String& text, float width)
{
    return font.getStringWidthFloat (text) <= width;
}

// The longest start of text (at least one character) that fits.
int fittingPrefixLength (const juce::Font& font, const juce::String& text, float width)
{
    int low = 1, high = text.length();
    while (low < high)
    {
        // Rounded up so the search ends: with low 1 and high 2, rounding down would test 1
        // forever.
        const int mid = (low + high + 1) / 2;
        if (fits (font, text.substring (0, mid), width))
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

juce::String elide (const juce::Font& font, juce::String line, float width)
{
    line = line.trimEnd();
    // If not even one character fits beside the ellipsis, the ellipsis is returned alone, whatever
    // its width.
    while (line.isNotEmpty() && ! fits (font, line + ellipsis, width))
        line = line.dropLastCharacters (1).trimEnd();
    return line + ellipsis;
}
} // namespace

juce::StringArray fitTextLines (const juce::String& text, const juce::Font& font, float width, int maxLines)
{
    juce::StringArray lines;
    auto rest = text.trim();
    if (rest.isEmpty() || maxLines <= 0 || width <= 0.0f)
        return lines;

    while (rest.isNotEmpty())
    {
        if (lines.size() == maxLines - 1)
        {
            lines.add (fits (font, rest, width) ? rest : elide (font, rest, width));
            break;
        }

        if (fits (font, rest, width))
        {
            lines.add (rest);
            break;
        }

        // Break at the last space that keeps the line inside the width; a
        // single word wider than the box is broken where it overflows.
        const int limit = fittingPrefixLength (font, rest, width);
        // One character past the limit is searched too, so "AB CD" with limit 2 finds the space at
        // 2 and keeps "AB" whole.
        int cut = rest.substring (0, limit + 1).lastIndexOfChar (' ');
        if (cut <= 0)
            cut = limit;
        lines.add (rest.substring (0, cut).trimEnd());
        rest = rest.substring (cut).trimStart();
    }
    return lines;
}

juce::String latencyText (int latencySamples, double sampleRate)
{
    // 23 samples at 48000 Hz give 0.479, shown as 0.48; the floor of 1 prevents division by zero.
    const double milliseconds = latencySamples * 1000.0 / juce::jmax (sampleRate, 1.0);
    return "Latency " + juce::String (milliseconds, 2) + " ms    " + juce::String (sampleRate / 1000.0, 1)
        + " kHz    4x oversampled amp";
}

} // namespace vrig
