#include "shell/ChoiceLists.h"

#include "cabinet/CabinetTables.h"
#include "engine/AmpModels.h"
#include "engine/DrivePedal.h"

namespace vrig
{
namespace
{
// Choice texts come straight from the engine's tables so that a parameter
// and the stage it drives can never disagree.
template <typename NameOf>
juce::StringArray namesOf (int count, NameOf nameOf)
{
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (nameOf (i));
    return names;
}
} // namespace

juce::StringArray driveTypeChoices() { return namesOf (DrivePedal::numTypes, driveTypeName); }

juce::StringArray ampModelChoices() { return namesOf (numAmpModels, ampModelName); }

juce::StringArray cabinetChoices() { return namesOf (numCabinetModels, cabinetName); }

juce::StringArray micChoices() { return namesOf (numMicModels, micName); }

juce::StringArray delaySyncChoices()
{
    return { "Free", "1/32", "1/16T", "1/16", "1/16D", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2", "1/2D", "1 Bar" };
}

} // namespace vrig
