/*
 * Turns parameter values into short display texts with their units. The formatters share two
 * helpers, one keeping a set number of decimals and one keeping none, and both cut-filter texts
 * fall through to formatHz inside their range. Nothing here holds state.
 */
#include "shell/ValueText.h"

#include <cmath>

namespace vrig
{
namespace
{
juce::String fixed (double x, int decimals) { return juce::String (x, decimals); }

// Nearest integer with ties to even, written without decimals.
juce::String rounded (double x) { return juce::String ((long long) std::nearbyint (x)); }
} // namespace

// The sign starts above 0.05, so 0.04, which rounds to zero, reads "0.0 dB" without a plus.
juce::String formatDb (float x) { return (x > 0.05f ? "+" : "") + fixed (x, 1) + " dB"; }

// The limit is tested before rounding: 9.96 reads "10.0 ms", 10 reads "10 ms".
juce::String formatMs (float x) { return x < 10.0f ? fixed (x, 1) + " ms" : rounded (x) + " ms"; }

juce::String formatPercent (float x) { return rounded (x) + " %"; }

juce::String formatHz (float x)
{
    if (x >= 1000.0f)
        return fixed (x / 1000.0, x >= 10000.0f ? 1 : 2) + " kHz";
    return rounded (x) + " Hz";
}

juce::String formatLowCut (float x) { return x <= 20.5f ? juce::String ("Off") : formatHz (x); }

juce::String formatHighCut (float x) { return x >= 19999.0f ? juce::String ("Off") : formatHz (x); }

juce::String formatKnob (float x) { return fixed (x, 1); }

juce::String formatTwoDecimals (float x) { return fixed (x, 2); }

juce::String formatRate (float x) { return fixed (x, 2) + " Hz"; }

juce::String formatCents (float x) { return fixed (x, 1) + " ct"; }

juce::String formatSeconds (float x) { return fixed (x, 2) + " s"; }

juce::String formatMicPosition (float x)
{
    if (x < 8.0f)
        return "Cap centre";
    if (x < 30.0f)
        return "Cap edge";
    if (x < 75.0f)
        return "Cone " + rounded (x) + "%";
    return "Cone edge";
}

juce::String formatMicDistance (float x) { return x < 10.0f ? fixed (x, 1) + " cm" : rounded (x) + " cm"; }

juce::String formatMicBlend (float x)
{
    // The ends are tested after rounding, so 0.4 reads "A", while 30 reads "70 / 30".
    const auto n = (long long) std::nearbyint (x);
    if (n == 0)
        return "A";
    if (n == 100)
        return "B";
    return juce::String (100 - n) + " / " + juce::String (n);
}

} // namespace vrig
