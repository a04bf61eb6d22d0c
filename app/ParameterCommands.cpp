/*
 * Carries out command line requests on parameters, plug-in states, user presets and MIDI
 * controller bindings. The functions that change something return an empty string on success, or
 * else a message for the user. Parameters are found by ID through one helper, and an unknown ID is
 * answered with the nearest IDs by edit distance. Deleting or renaming a preset first resolves its
 * name with chooseUserPreset(), then acts on the file that was found.
 */
#include "ParameterCommands.h"

#include "PresetChoice.h"
#include "RunFiles.h"
#include "shell/UserPresets.h"

#include <algorithm>

namespace vrig
{
namespace
{
// The match is exact, including case. Parameters that are not RangedAudioParameter are passed
// over, and null means that no ID matched; callers test for it.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            return ranged;
    return nullptr;
}

// Levenshtein distance, ignoring case: the fewest insertions, deletions and replacements that turn
// one text into the other. "gian" and "gain" are 2 apart, since a swap of two letters counts as
// two replacements.
int editDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    // One row of the usual table is enough. After round i, row[j] is the distance between the
    // first i letters of x and the first j of y; at the start, with no letters of x, that is j
    // insertions.
    std::vector<int> row ((size_t) y.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;
    for (int i = 1; i <= x.length(); ++i)
    {
        // Keeps the previous round's value for j - 1, which the loop is about to overwrite but the
        // replacement step still needs.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= y.length(); ++j)
        {
            const int above = row[(size_t) j];
            row[(size_t) j] =
                std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row.back();
}

// The character test keeps out words such as "nan" and "inf" as well as numbers with a unit, like
// "5dB"; the last test refuses a result too large to be finite.
bool parseReal (const juce::String& text, double& value)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
        return false;
    value = t.getDoubleValue();
    return std::isfinite (value);
}

// The zeros must go before the point: 10.00 becomes "10." and then "10", and 0.50 becomes "0.5".
// The point stops the first trim, so the zero of 10 survives.
juce::String numberText (float v) { return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }

// What a value for the parameter may be, for the message that refuses one.
juce::String expectedValues (const juce::RangedAudioParameter& parameter)
{
    // Choice and bool parameters are ranged parameters too, so they are asked for by type first
    // and the plain number is what remains.
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return "takes one of " + choice->choices.joinIntoString (", ") + " (or their numbers 0.."
            + juce::String (choice->choices.size() - 1) + ")";
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return "takes on or off (or 1 or 0)";
    return "needs a number (see --list-params)";
}
} // namespace

// Gives one line per parameter, with tabs between index, ID, name, range, default and unit. The
// order is that of parameterIds, so the index printed is the position in that table even when an
// ID the processor lacks is skipped.
juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String text;
    for (int index = 0; index < numParameters; ++index)
    {
        auto* ranged = findParameter (processor, parameterIds[index]);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        juce::String rangeText;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            rangeText =
                "0.." + juce::String (choice->choices.size() - 1) + " (" + choice->choices.joinIntoString ("|") + ")";
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            rangeText = "0..1 (off|on)";
        else
            rangeText = numberText (range.start) + ".." + numberText (range.end);
        // JUCE keeps the default normalised to 0..1; it is converted so that it reads in the same
        // units as the range beside it.
        const float def = range.convertFrom0to1 (ranged->getDefaultValue());
        text << index << "\t" << ranged->paramID << "\t" << ranged->getName (64) << "\t" << rangeText << "\t"
             << numberText (def) << "\t" << ranged->getLabel() << "\n";
    }
    return text;
}

juce::StringArray closestParameterIds (juce::AudioProcessor& processor, const juce::String& id, int count)
{
    std::vector<std::pair<int, juce::String>> scored;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            scored.emplace_back (editDistance (id, ranged->paramID), ranged->paramID);
    // A stable sort leaves IDs at equal distance in the processor's own order, so the suggestions
    // are the same on each run.
    std::stable_sort (scored.begin(), scored.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    juce::StringArray result;
    // A count above the number of parameters returns them all, and a count of 0 or less returns
    // none.
    for (int i = 0; i < count && i < (int) scored.size(); ++i)
        result.add (scored[(size_t) i].second);
    return result;
}

// Sets one parameter from text. A refused ID or value returns before the parameter is touched.
// `warning` may be null, and it is written only when the value lay outside the range.
juce::String setParameterFromText (juce::AudioProcessor& processor, const juce::String& id,
                                   const juce::String& valueText, juce::String* warning)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
        return "unknown parameter '" + id + "'; did you mean "
            + closestParameterIds (processor, id).joinIntoString (", ") + "?";

    double value = 0.0;
    const auto text = valueText.trim();
    // Names are tried before numbers. With the choices "4" and "8", the text "8" selects the
    // second entry by its name, index 1, and is not read as index 8. Text that matches no name
    // falls through to parseReal() as an index.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        choice != nullptr && choice->choices.contains (text, true))
        value = choice->choices.indexOf (text, true);
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
             && (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true")))
        value = 1.0;
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
             && (text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false")))
        value = 0.0;
    else if (! parseReal (text, value))
        return "parameter " + id + " " + expectedValues (*parameter) + ", not '" + valueText + "'";

    // Out-of-range values are clamped and snapped to the parameter's grid,
    // exactly as a host's automation would be; a clamp is worth telling.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    // `value` is still the number asked for, while getValue() gives what the parameter holds now.
    // For a range of 0..10, a request for 12 reports that it is outside 0..10 and was clamped to
    // 10.
    const auto& range = parameter->getNormalisableRange();
    if (warning != nullptr && (value < range.start || value > range.end))
        *warning = id + "=" + text + " is outside " + numberText (range.start) + ".." + numberText (range.end)
            + "; clamped to " + numberText (range.convertFrom0to1 (parameter->getValue()));
    return {};
}

juce::String loadStateFile (RigmontProcessor& processor, const juce::File& file)
{
    constexpr juce::int64 maxStateBytes = 64 * 1024 * 1024;
    if (auto error = checkReadable ({ "--state", file }); error.isNotEmpty())
        return error;
    // The size is tested before loading so that a huge file is never read into memory; the limit
    // also keeps the cast to int below within range.
    if (file.getSize() > maxStateBytes)
        return "--state: " + file.getFullPathName() + " is too large for a plug-in state";
    juce::MemoryBlock blob;
    if (! file.loadFileAsData (blob))
        return "--state: " + file.getFullPathName() + " could not be read";
    // restoreState() may explain the refusal in `problem`; the general wording is used when it
    // leaves that empty.
    if (juce::String problem; ! processor.restoreState (blob.getData(), (int) blob.getSize(), &problem))
        return "--state: " + file.getFullPathName() + " "
            + (problem.isNotEmpty() ? problem : juce::String ("is not a Velmor-Rigmont state"));
    return {};
}

juce::String saveStateFile (RigmontProcessor& processor, const juce::File& file)
{
    if (auto error = checkWritable ({ "--save-state", file }); error.isNotEmpty())
        return error;
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    // The state goes to a temporary file beside the target and replaces it only once fully
    // written. On failure the destructor removes the temporary, and an earlier state file keeps
    // its contents.
    juce::TemporaryFile temporary (file);
    if (! temporary.getFile().replaceWithData (blob.getData(), blob.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + file.getFullPathName();
    return {};
}

juce::String saveUserPreset (RigmontProcessor& processor, const juce::String& name)
{
    // An empty result means that no file name can be made from this name. Testing it first
    // separates a bad name from a failed save, which is reported with the folder.
    if (presetFileName (name).isEmpty())
        return "'" + name + "' cannot be used as a preset name";
    if (! processor.saveUserPreset (name))
        return "could not save the preset '" + name.trim() + "' in "
            + RigmontProcessor::presetsFolder().getFullPathName();
    return {};
}

// `done` receives the sentence to show on success and is left alone when an error is returned.
juce::String deleteUserPresetByName (const juce::String& name, juce::String& done)
{
    PresetChoice choice;
    if (auto error = chooseUserPreset ("--delete-preset", name, choice); error.isNotEmpty())
        return error;
    const auto& file = choice.userFile;
    switch (deleteUserPreset (file, true))
    {
        case PresetDeletion::movedToTrash: done = "moved the preset '" + name + "' to the trash"; return {};
        case PresetDeletion::deleted:
            done = "deleted the preset '" + name + "' (this system has no trash to move it to)";
            return {};
        // Both outcomes leave the preset undeleted and share the message below. Naming them
        // instead of using a default lets compilers warn when a new PresetDeletion value is not
        // handled.
        case PresetDeletion::noTrash:
        case PresetDeletion::failed: break;
    }
    return "--delete-preset: " + file.getFullPathName() + " could not be deleted";
}

juce::String renameUserPresetByName (const juce::String& oldName, const juce::String& newName)
{
    PresetChoice choice;
    if (auto error = chooseUserPreset ("--rename-preset", oldName, choice); error.isNotEmpty())
        return error;
    const auto result = renameUserPreset (choice.userFile, newName, false);
    // A name already taken is tested first because it has its own message; other failures pass on
    // the text from renameUserPreset().
    if (result.existing != juce::File())
        return "--rename-preset: a user preset named '" + newName.trim() + "' already exists; nothing was renamed";
    if (! result.done())
        return result.error;
    return {};
}

juce::String bindControllerById (RigmontProcessor& processor, int controller, const juce::String& id)
{
    // The ID is looked up here so that a misspelt one gets suggestions; a refusal by bind() then
    // concerns the binding itself and names the controller.
    if (findParameter (processor, id) == nullptr)
        return "--map-cc: unknown parameter '" + id + "'; did you mean "
            + closestParameterIds (processor, id).joinIntoString (", ") + "?";
    if (! processor.getMidiControl().bind (controller, id))
        return "--map-cc: cannot bind controller " + juce::String (controller) + " to " + id;
    return {};
}

} // namespace vrig
