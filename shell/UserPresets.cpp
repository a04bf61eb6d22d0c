// User presets: the parameter tree and the extra state as ".vrig" XML files
// in one folder per user.
#include "shell/UserPresets.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
// File names are limited to 255 bytes; keep room for ".vrig" and for the
// temporary file that a save writes first ("_temp" and a number).
constexpr size_t maxFileNameBytes = 200;
} // namespace

juce::String presetFileName (const juce::String& presetName)
{
    auto name = juce::File::createLegalFileName (presetName.trim());

    juce::String visible;
    for (auto c : name)
        if (c >= 0x20 && c != 0x7f)
            visible += juce::String::charToString (c);

    name = visible.trim();
    while (name.startsWithChar ('.'))
        name = name.substring (1).trimStart();
    while (name.getNumBytesAsUTF8() > maxFileNameBytes)
        name = name.dropLastCharacters (1).trimEnd();
    return name;
}

juce::String presetNameFromFile (const juce::File& file)
{
    return file.getFileNameWithoutExtension();
}

juce::File RigmontProcessor::presetsFolder()
{
    auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    if (base.getFullPathName().isEmpty())
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        if (home.getFullPathName().isEmpty())
            return {};
        base = home.getChildFile (".config");
    }
    return base.getChildFile ("Velmor Audio").getChildFile ("Velmor-Rigmont").getChildFile ("Presets");
}

bool RigmontProcessor::saveUserPreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto fileName = presetFileName (trimmed);
    const auto folder = presetsFolder();
    if (fileName.isEmpty() || folder.getFullPathName().isEmpty() || ! folder.createDirectory())
        return false;

    auto copy = parameters.copyState();
    writeExtraState (copy);
    copy.setProperty ("presetName", trimmed, nullptr);
    const auto xml = copy.createXml();

    // writeTo goes through a temporary file that replaces the target at the
    // end, so a failed save leaves an existing preset as it was.
    if (xml == nullptr || ! xml->writeTo (folder.getChildFile (fileName + ".vrig")))
        return false;

    currentPresetName = trimmed;
    return true;
}

bool RigmontProcessor::loadUserPreset (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    const auto xml = juce::parseXML (file);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    replaceParameterState (tree);
    applyExtraState (tree);
    currentPresetName = tree.hasProperty ("presetName") ? tree.getProperty ("presetName").toString()
                                                         : presetNameFromFile (file);
    currentProgram = -1;
    return true;
}

} // namespace vrig
