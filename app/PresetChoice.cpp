/*
 * Turns the text given to --preset into a PresetChoice, then loads that choice into the processor.
 * Finding and loading are separate steps: choose() works on names and a list of user presets
 * without touching the processor, and applyPreset() selects the factory program or reads the file.
 * The listing runs its user presets back through the same choose(), so the argument it prints for
 * a preset is one the lookup resolves to that preset's file. Errors travel back as text, where an
 * empty string means success.
 */
#include "PresetChoice.h"

#include "RunFiles.h"
#include "shell/FactoryPresets.h"
#include "shell/UserPresets.h"

#include <algorithm>

namespace vrig
{
namespace
{
// Matched with letter case ignored and before any other reading of the text, so "USER:Lead" also
// works.
const juce::String userPrefix ("user:"), factoryPrefix ("factory:");

// In the menu's order, the order program changes follow.
using UserPreset = UserPresetEntry;
std::vector<UserPreset> userPresetsInFolder() { return listUserPresets(); }

bool sameName (const juce::String& a, const juce::String& b, bool ignoreCase)
{
    return ignoreCase ? a.equalsIgnoreCase (b) : a == b;
}

// Gives the index of the first match in list order, or -1. The index doubles as the program number
// that applyPreset selects.
int factoryNamed (const juce::String& name, bool ignoreCase)
{
    const auto& presets = factoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (sameName (name, juce::String (presets[i].name), ignoreCase))
            return (int) i;
    return -1;
}

// The user presets of that name; first the one in the file a save under
// that name writes.
std::vector<const UserPreset*> usersNamed (const std::vector<UserPreset>& presets, const juce::String& name,
                                           bool ignoreCase)
{
    std::vector<const UserPreset*> named;
    for (const auto& preset : presets)
        if (sameName (name, preset.name, ignoreCase))
            named.push_back (&preset);
    // The partition is stable, so within the matching and the non-matching group the list's order
    // survives. chooseUser takes the front element, which makes this order decide between presets
    // of one name.
    std::stable_partition (named.begin(), named.end(), [] (const UserPreset* p) {
        return p->file.getFileNameWithoutExtension() == presetFileName (p->name);
    });
    return named;
}

juce::String quoted (const juce::String& text) { return "'" + text + "'"; }

juce::String chooseFactoryNumber (const juce::String& text, PresetChoice& choice)
{
    const int count = (int) factoryPresets().size();
    // At most three characters are converted, so a long run of digits cannot overflow the int; it
    // becomes -1 and fails the range check below. "007" reads as 7, while "0007" is refused.
    const int number = text.length() <= 3 ? text.getIntValue() : -1;
    if (number < 0 || number >= count)
        return "--preset: no factory preset number " + text + " (0.." + juce::String (count - 1) + ")";
    choice.factoryIndex = number;
    return {};
}

juce::String chooseFactory (const juce::String& name, PresetChoice& choice)
{
    // A name made of digits is read as a number, never searched for as a name. The empty name is
    // kept out because containsOnly holds for it and it would read as number 0.
    if (name.isNotEmpty() && name.containsOnly ("0123456789"))
        return chooseFactoryNumber (name, choice);
    // The whole list is searched for an exact match before letter case is ignored, so an exact
    // name later in the list beats an earlier one that differs in case.
    for (bool ignoreCase : { false, true })
        if (const int index = factoryNamed (name, ignoreCase); index >= 0)
        {
            choice.factoryIndex = index;
            return {};
        }
    return "--preset: no factory preset named " + quoted (name) + " (see --list-presets)";
}

// Needs a non-empty list, since it takes the front element without asking. The note is written
// only when several presets share the name, and it gives the path of the one taken.
void chooseUser (const std::vector<const UserPreset*>& named, PresetChoice& choice)
{
    choice.userFile = named.front()->file;
    if (named.size() > 1)
        choice.note = juce::String ((int) named.size()) + " user presets are named " + quoted (named.front()->name)
            + "; this is " + choice.userFile.getFullPathName() + " (give --preset another one's file to choose it)";
}

juce::String chooseUserNamed (const juce::String& option, const juce::String& name,
                              const std::vector<UserPreset>& users, PresetChoice& choice)
{
    // Case is ignored only when no exact match exists, so presets that differ just in case are not
    // counted as sharing the name in chooseUser's note.
    for (bool ignoreCase : { false, true })
        if (const auto named = usersNamed (users, name, ignoreCase); ! named.empty())
        {
            chooseUser (named, choice);
            return {};
        }
    return option + ": no user preset named " + quoted (name) + " (see --list-presets)";
}

// The order of the tests is the rule of precedence: explicit prefix, file name, number, then plain
// name. Each test that applies returns, so a text ending in .vrig is a path even if a preset
// carries that name.
juce::String choose (const juce::String& text, const std::vector<UserPreset>& users, PresetChoice& choice)
{
    // argumentFor passes the same object in twice, so a factory index or file left from the first
    // try must not survive into the second.
    choice = {};
    if (text.startsWithIgnoreCase (factoryPrefix))
        return chooseFactory (text.substring (factoryPrefix.length()).trim(), choice);
    if (text.startsWithIgnoreCase (userPrefix))
        return chooseUserNamed ("--preset", text.substring (userPrefix.length()).trim(), users, choice);
    if (text.endsWithIgnoreCase (".vrig"))
    {
        // A relative path is taken from the working directory and an absolute one stands as given.
        // Whether the file exists is not looked at here; applyPreset does that.
        choice.userFile = juce::File::getCurrentWorkingDirectory().getChildFile (text);
        return {};
    }

    const auto userArgument = "--preset \"" + userPrefix + text + "\"";
    if (text.containsOnly ("0123456789"))
    {
        if (auto error = chooseFactoryNumber (text, choice); error.isNotEmpty())
            return error;
        // The number wins over a user preset named with the same digits: "5" picks factory preset
        // 5, and the note points to "user:5". Digits have no letter case, so the exact comparison
        // is enough.
        if (! usersNamed (users, text, false).empty())
            choice.note = quoted (text) + " is factory preset number " + text + "; the user preset of that name is "
                + userArgument;
        return {};
    }
    // Factory presets come first only within one pass. With a factory "Glass" and a user "glass",
    // the text "glass" finds the user's preset in the exact pass, before the factory name could
    // match with case ignored.
    for (bool ignoreCase : { false, true })
    {
        const int factory = factoryNamed (text, ignoreCase);
        const auto named = usersNamed (users, text, ignoreCase);
        if (factory >= 0)
        {
            choice.factoryIndex = factory;
            if (! named.empty())
                choice.note = quoted (text) + " names a factory preset and a user preset; this is the factory one ("
                    + userArgument + " is the user's)";
            return {};
        }
        if (! named.empty())
        {
            chooseUser (named, choice);
            return {};
        }
    }
    return "--preset: " + quoted (text) + " not found among the factory and user presets (see --list-presets)";
}

// What --preset takes to reach this user preset: "" when its name does.
juce::String argumentFor (const UserPreset& preset, const std::vector<UserPreset>& users)
{
    PresetChoice choice;
    // The file is compared as well as the error, because a lookup can succeed with another preset.
    // If a factory preset is also called "Clean", the plain name sets factoryIndex and leaves
    // userFile empty, so the result becomes "user:Clean".
    if (choose (preset.name, users, choice).isEmpty() && choice.userFile == preset.file)
        return {};
    if (choose (userPrefix + preset.name, users, choice).isEmpty() && choice.userFile == preset.file)
        return userPrefix + preset.name;
    // Reached when another user preset of the same name comes first, so that even the prefixed
    // name leads to the other file.
    return preset.file.getFullPathName();
}
} // namespace

juce::String choosePreset (const juce::String& text, PresetChoice& choice)
{
    return choose (text.trim(), userPresetsInFolder(), choice);
}

juce::String chooseUserPreset (const juce::String& option, const juce::String& name, PresetChoice& choice)
{
    // chooseUserNamed fills in only what it finds, so old contents are cleared here.
    choice = {};
    return chooseUserNamed (option, name.trim(), userPresetsInFolder(), choice);
}

juce::String applyPreset (RigmontProcessor& processor, const PresetChoice& choice)
{
    // A factory index takes priority over userFile. It was checked against the list when the
    // choice was made and is passed on as it is.
    if (choice.factoryIndex >= 0)
    {
        processor.setCurrentProgram (choice.factoryIndex);
        return {};
    }
    // A choice made from a .vrig path has not been checked yet, and a listed file may have gone
    // since the lookup.
    if (auto error = checkReadable ({ "--preset", choice.userFile }); error.isNotEmpty())
        return error;
    if (juce::String problem; ! processor.loadUserPreset (choice.userFile, &problem))
        return "--preset: " + choice.userFile.getFullPathName() + " " + problem;
    return {};
}

juce::String applyPreset (RigmontProcessor& processor, const juce::String& preset)
{
    // The choice is local, so its note is lost here; a caller that wants to show the note calls
    // choosePreset and applyPreset itself.
    PresetChoice choice;
    if (auto error = choosePreset (preset, choice); error.isNotEmpty())
        return error;
    return applyPreset (processor, choice);
}

juce::String describePresets()
{
    juce::String text;
    // Counts from 0 in list order, which makes the printed number the one chooseFactoryNumber
    // accepts.
    int number = 0;
    for (const auto& preset : factoryPresets())
        text << number++ << "\t" << juce::String (preset.name) << "\t" << juce::String (preset.category) << "\n";

    // One list serves all the rows, so argumentFor judges each preset against the same set that is
    // being printed.
    const auto users = userPresetsInFolder();
    for (const auto& preset : users)
    {
        text << "user\t" << preset.name << "\t" << preset.file.getFullPathName();
        if (const auto argument = argumentFor (preset, users); argument.isNotEmpty())
            text << "\t" << argument;
        text << "\n";
    }
    return text;
}

} // namespace vrig
