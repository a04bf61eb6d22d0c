#include "shell/ChoiceLists.h"

namespace vrig
{

juce::StringArray driveTypeChoices() { return { "Screamer", "Distortion", "Fuzz", "Bass Drive" }; }

juce::StringArray ampModelChoices()
{
    return { "Brit Plexi", "Brit 800", "American 51", "Recto Modern", "Mark C+ Lead", "SVT Classic", "Flip-Top B15", "Bass 400" };
}

juce::StringArray cabinetChoices()
{
    return { "4x12 V30 (Recto)", "4x12 Greenback (1960)", "4x12 T75 (1960A)", "2x12 Open Back",
             "8x10 Bass (SVT)", "1x15 Bass (B-15)", "4x10 Bass + Horn" };
}

juce::StringArray micChoices() { return { "Dynamic 57", "Dynamic 421", "Ribbon 121", "Condenser 87", "Dynamic 7B" }; }

juce::StringArray delaySyncChoices()
{
    return { "Free", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1/2D", "1 Bar" };
}

} // namespace vrig
