#include "shell/ChoiceLists.h"

#include "cabinet/CabinetTables.h"
#include "engine/AmpModels.h"
#include "engine/DrivePedal.h"
#include "effects/SyncDivisions.h"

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
    return namesOf (numSyncDivisions, [] (int i) { return syncDivision (i).name; });
}

} // namespace vrig
