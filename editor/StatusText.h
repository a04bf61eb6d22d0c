#pragma once
// Fitting the header's status texts into their boxes: whole words per line,
// at most a given number of lines, the last one cut with an ellipsis when the
// text does not fit. Kept apart from painting so the result can be checked.
#include <juce_graphics/juce_graphics.h>

namespace vrig
{

juce::StringArray fitTextLines (const juce::String& text, const juce::Font& font, float width, int maxLines);

// "Latency 0.48 ms    48.0 kHz    4x oversampled amp"
juce::String latencyText (int latencySamples, double sampleRate);

} // namespace vrig
