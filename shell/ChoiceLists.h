#pragma once
// Item texts of the choice parameters, taken from the engine's tables.
#include <juce_core/juce_core.h>

namespace vrig
{

juce::StringArray driveTypeChoices();
juce::StringArray ampModelChoices();
juce::StringArray cabinetChoices();
juce::StringArray micChoices();
juce::StringArray delaySyncChoices();
juce::StringArray midFrequencyChoices();
juce::StringArray modulationModeChoices();
juce::StringArray delayModeChoices();
juce::StringArray reverbTypeChoices();

} // namespace vrig
