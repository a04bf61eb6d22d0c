#pragma once
// Item texts of the choice parameters that do not come from an engine table.
#include <juce_core/juce_core.h>

namespace vrig
{

juce::StringArray driveTypeChoices();
juce::StringArray ampModelChoices();
juce::StringArray cabinetChoices();
juce::StringArray micChoices();
juce::StringArray delaySyncChoices();

} // namespace vrig
