#pragma once
// How parameter values read as text, for the host and the editor.
#include <juce_core/juce_core.h>

namespace vrig
{

juce::String formatDb (float x);
juce::String formatMs (float x);
juce::String formatPercent (float x);
juce::String formatHz (float x);
juce::String formatLowCut (float x);
juce::String formatHighCut (float x);
juce::String formatKnob (float x);
juce::String formatTwoDecimals (float x);
juce::String formatRate (float x);
juce::String formatCents (float x);
juce::String formatSeconds (float x);
juce::String formatMicPosition (float x);
juce::String formatMicDistance (float x);
juce::String formatMicBlend (float x);

} // namespace vrig
