/*
 * Runs each value formatter on numbers near its rounding and switching points and compares the
 * exact text, including sign, spacing and unit.
 */
#include "shell/ValueText.h"

#include <gtest/gtest.h>

using namespace vrig;

TEST (ValueText, EdgeCases)
{
    struct Case
    {
        // The formatters share this signature, so one table can hold them all.
        juce::String (*format) (float);
        float value;
        const char* text;
    };
    // Units and zones are chosen from the value before rounding: 999.6 prints as "1000 Hz", not in
    // kHz, and 74.9 as "Cone 75%" although 75.0 is already "Cone edge". The blend is different:
    // 99.6 rounds to 100 and prints "B". A blend of 40 shows A's share first, 100 - 40 = 60, hence
    // "60 / 40".
    const Case cases[] = {
        { formatDb, 0.04f, "0.0 dB" },
        { formatDb, 0.06f, "+0.1 dB" },
        { formatDb, 3.0f, "+3.0 dB" },
        { formatDb, -12.5f, "-12.5 dB" },
        { formatMs, 9.94f, "9.9 ms" },
        { formatMs, 80.0f, "80 ms" },
        { formatMs, 10.5f, "10 ms" }, // ties to even
        { formatPercent, 40.0f, "40 %" },
        { formatHz, 999.6f, "1000 Hz" },
        { formatHz, 1000.0f, "1.00 kHz" },
        { formatHz, 1500.0f, "1.50 kHz" },
        { formatHz, 9999.0f, "10.00 kHz" },
        { formatHz, 10000.0f, "10.0 kHz" },
        { formatHz, 12000.0f, "12.0 kHz" },
        { formatLowCut, 20.0f, "Off" },
        { formatLowCut, 21.0f, "21 Hz" },
        { formatHighCut, 19999.0f, "Off" },
        { formatHighCut, 20000.0f, "Off" },
        { formatHighCut, 8000.0f, "8.00 kHz" },
        { formatKnob, 5.0f, "5.0" },
        { formatTwoDecimals, 0.7f, "0.70" },
        { formatRate, 0.6f, "0.60 Hz" },
        { formatCents, 7.0f, "7.0 ct" },
        { formatSeconds, 1.2f, "1.20 s" },
        { formatMicPosition, 7.9f, "Cap centre" },
        { formatMicPosition, 8.0f, "Cap edge" },
        { formatMicPosition, 30.0f, "Cone 30%" },
        { formatMicPosition, 74.9f, "Cone 75%" },
        { formatMicPosition, 75.0f, "Cone edge" },
        { formatMicDistance, 2.0f, "2.0 cm" },
        { formatMicDistance, 10.0f, "10 cm" },
        { formatMicBlend, 0.0f, "A" },
        { formatMicBlend, 100.0f, "B" },
        { formatMicBlend, 40.0f, "60 / 40" },
        { formatMicBlend, 99.6f, "B" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value), c.text) << "value " << c.value;
}
