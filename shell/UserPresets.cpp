#include "shell/UserPresets.h"

#include "shell/OutsideXml.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
// File names are limited to 255 bytes; keep room for ".vrig" and for the
// temporary file that a save writes first ("_temp" and a number).
constexpr int maxFileNameBytes = 200;

// Characters no file system accepts in a name (Windows refuses the most),
// control characters, and the escape character itself.
bool needsEscape (juce::juce_wchar c) noexcept
{
    return c < 0x20 || c == 0x7f || juce::String ("<>:\"/\\|?*%").containsChar (c);
}

// Windows' device names, which no file may be called whatever its extension.
bool isDeviceName (const juce::String& name)
{
    static const juce::StringArray devices { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                             "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                             "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    return devices.contains (name.upToFirstOccurrenceOf (".", false, false).trimEnd(), true);
}

juce::String escaped (juce::juce_wchar c)
{
    juce::String text;
    const auto utf8 = juce::String::charToString (c).toStdString();
    for (auto byte : utf8)
        text << "%" << juce::String::toHexString ((int) (unsigned char) byte).paddedLeft ('0', 2).toUpperCase();
    return text;
}

juce::String encodeFileName (const juce::String& name)
{
    juce::String encoded;
    const int last = name.length() - 1;
    const bool device = isDeviceName (name);
    for (int i = 0; i <= last; ++i)
    {
        const auto c = name[i];
        // A leading dot would hide the file (and make "." or ".."); Windows
        // drops a trailing dot; a device name loses its meaning when its
        // first letter is escaped.
        const bool escape = needsEscape (c) || (c == '.' && (i == 0 || i == last)) || (i == 0 && device);
        encoded << (escape ? escaped (c) : juce::String::charToString (c));
    }
    return encoded;
}

int hexValue (char c) noexcept
{
    return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) c);
}
} // namespace

juce::String presetFileName (const juce::String& presetName)
{
    // The whole name is kept, the characters a file name cannot hold written
    // as %XX, so two names never share a file and the menu shows the name
    // as typed. A name too long for a file name is shortened; the file still
    // stores it whole.
    auto name = presetName.trim();
    auto encoded = encodeFileName (name);
    while (encoded.getNumBytesAsUTF8() > (size_t) maxFileNameBytes)
    {
        name = name.dropLastCharacters (1).trimEnd();
        encoded = encodeFileName (name);
    }
    return encoded;
}

juce::String presetNameFromFile (const juce::File& file)
{
    const auto fileName = file.getFileName();
    const int dot = fileName.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? fileName.substring (0, dot) : fileName;

    // Undo presetFileName's %XX; a name that does not decode to text is shown as it is.
    juce::MemoryOutputStream bytes;
    const auto utf8 = stem.toStdString();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const int high = i + 2 < utf8.size() ? hexValue (utf8[i + 1]) : -1;
        const int low = i + 2 < utf8.size() ? hexValue (utf8[i + 2]) : -1;
        if (utf8[i] == '%' && high >= 0 && low >= 0)
        {
            bytes.writeByte ((char) (high * 16 + low));
            i += 2;
        }
        else
            bytes.writeByte (utf8[i]);
    }
    if (! juce::CharPointer_UTF8::isValidString (static_cast<const char*> (bytes.getData()), (int) bytes.getDataSize()))
        return stem;
    return bytes.toUTF8();
}

juce::String readPresetName (const juce::File& file)
{
    // The outer element alone: the name sits in its attributes, so the
    // parameters need not be read.
    juce::String problem;
    if (const auto root = readOutsideXmlFile (file, problem, true);
        root != nullptr && root->hasTagName ("VelmorRigmont"))
        if (const auto stored = root->getStringAttribute ("presetName"); stored.isNotEmpty())
            return stored;
    return presetNameFromFile (file);
}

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
    const auto file = folder.getChildFile (fileName + ".vrig");
    if (xml == nullptr || ! xml->writeTo (file))
        return false;

    selection.presetName = trimmed;
    selection.presetFile = file;
    return true;
}

bool readUserPreset (RigmontProcessor& processor, PresetSelection& selection, const juce::File& file,
                     juce::String* problem)
{
    juce::String refusal;
    const auto refuse = [&] (const juce::String& why) {
        if (problem != nullptr)
            *problem = why;
        return false;
    };
    if (! file.existsAsFile())
        return refuse ("is not a file");
    auto& parameters = processor.getParameterState();
    const auto xml = readOutsideXmlFile (file, refusal);
    if (xml == nullptr)
        return refuse (refusal);
    if (! xml->hasTagName (parameters.state.getType().toString()))
        return refuse ("is not a Velmor-Rigmont preset");

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return refuse ("is not a Velmor-Rigmont preset");

    replaceParameterState (parameters, tree);
    applyExtraState (processor, tree);
    selection.presetName =
        tree.hasProperty ("presetName") ? tree.getProperty ("presetName").toString() : presetNameFromFile (file);
    selection.program = -1;
    selection.presetFile = file;
    return true;
}

} // namespace vrig
