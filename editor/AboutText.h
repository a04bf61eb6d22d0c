#pragma once
// What the product says about itself: name, version, maker, and the notice
// that the real amplifiers named in the amp descriptions belong to their
// owners.
#include <juce_core/juce_core.h>

namespace vrig
{

juce::String trademarkNotice();
juce::String aboutText();

} // namespace vrig
