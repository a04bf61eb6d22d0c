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

juce::String presetNameFromFile (const juce::File& file) { return file.getFileNameWithoutExtension(); }

juce::File userPresetsFolder()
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

bool writeUserPreset (RigmontProcessor& processor, PresetSelection& selection, const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto fileName = presetFileName (trimmed);
    const auto folder = userPresetsFolder();
    if (fileName.isEmpty() || folder.getFullPathName().isEmpty() || ! folder.createDirectory())
        return false;

    auto copy = processor.getParameterState().copyState();
    writeExtraState (processor, copy);
    copy.setProperty ("presetName", trimmed, nullptr);
    const auto xml = copy.createXml();

    // writeTo goes through a temporary file that replaces the target at the
    // end, so a failed save leaves an existing preset as it was.
    if (xml == nullptr || ! xml->writeTo (folder.getChildFile (fileName + ".vrig")))
        return false;

    selection.presetName = trimmed;
    return true;
}

bool readUserPreset (RigmontProcessor& processor, PresetSelection& selection, const juce::File& file)
{
    if (! file.existsAsFile())
        return false;
    auto& parameters = processor.getParameterState();
    const auto xml = juce::parseXML (file);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    replaceParameterState (parameters, tree);
    applyExtraState (processor, tree);
    selection.presetName =
        tree.hasProperty ("presetName") ? tree.getProperty ("presetName").toString() : presetNameFromFile (file);
    selection.program = -1;
    return true;
}

} // namespace vrig
