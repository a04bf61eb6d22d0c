/*
 * Builds the item lists of the choice parameters by walking the engine's tables from index 0 up to
 * their counts. Each public function pairs a count with a way to name one entry, and namesOf does
 * the rest. An item's position is therefore its table index, and reordering a table also changes
 * what a stored choice index selects.
 */
#include "shell/ChoiceLists.h"

#include "cabinet/CabinetTables.h"
#include "engine/AmpModels.h"
#include "engine/DrivePedal.h"
#include "effects/DelayStage.h"
#include "effects/ModulationStage.h"
#include "effects/ReverbStage.h"
#include "effects/SyncDivisions.h"
#include "engine/ToneStack.h"

namespace vrig
{
namespace
{
// Choice texts come straight from the engine's tables so that a parameter
// and the stage it drives can never disagree.
template <typename NameOf>
juce::StringArray namesOf (int count, NameOf nameOf)
{
    // Calls nameOf once per index in ascending order, so it must accept 0 to count - 1. A count of
    // zero gives an empty list.
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (nameOf (i));
    return names;
}
} // namespace

juce::StringArray driveTypeChoices() { return namesOf (numDriveCircuits, driveTypeName); }

juce::StringArray ampModelChoices() { return namesOf (numAmpModels, ampModelName); }

juce::StringArray cabinetChoices() { return namesOf (numCabinetModels, cabinetName); }

juce::StringArray micChoices() { return namesOf (numMicModels, micName); }

juce::StringArray delaySyncChoices()
{
    // This table hands out entries rather than names, so a lambda picks the name field.
    return namesOf (numSyncDivisions, [] (int i) { return syncDivision (i).name; });
}

juce::StringArray midFrequencyChoices()
{
    return namesOf (numMidFrequencies, [] (int i) { return midFrequency (i).name; });
}

juce::StringArray modulationModeChoices() { return namesOf (ModulationStage::numModes, modulationModeName); }

juce::StringArray delayModeChoices() { return namesOf (DelayStage::numModes, delayModeName); }

juce::StringArray reverbTypeChoices()
{
    return namesOf (numReverbTypes, [] (int i) { return reverbType (i).name; });
}

} // namespace vrig
