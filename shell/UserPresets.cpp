#include "shell/UserPresets.h"

#include "shell/OutsideXml.h"
#include "shell/RigmontProcessor.h"
#include "shell/SystemTrash.h"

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

// writeTo goes through a temporary file that replaces the target at the
// end, so a failed write leaves an existing file as it was.
bool writePresetXml (const juce::XmlElement& xml, const juce::File& file) { return xml.writeTo (file); }

juce::String storedName (const juce::XmlElement& xml, const juce::File& file)
{
    return xml.hasAttribute ("presetName") ? xml.getStringAttribute ("presetName") : presetNameFromFile (file);
}

bool writePresetFile (RigmontProcessor& processor, const juce::String& name, const juce::File& file)
{
    auto copy = processor.getParameterState().copyState();
    writeExtraState (processor, copy);
    copy.setProperty ("presetName", name, nullptr);
    const auto xml = copy.createXml();
    return xml != nullptr && writePresetXml (*xml, file);
}

// One of our presets, or nothing with the reason: not a file, one refused
// before parsing, text that is not XML, or XML of another kind.
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file, juce::String& problem)
{
    if (! file.existsAsFile())
    {
        problem = "is not a file";
        return {};
    }
    auto xml = readOutsideXmlFile (file, problem);
    if (xml == nullptr)
        return {};
    if (! xml->hasTagName ("VelmorRigmont") || ! juce::ValueTree::fromXml (*xml).isValid())
    {
        problem = "is not a Velmor-Rigmont preset";
        return {};
    }
    return xml;
}

// Writes a preset's XML as the preset called `name` into the folder, where
// that name's file is; refused when another preset has the name, unless
// replaceExisting. `self` is the file being renamed, if any.
PresetFileResult placePreset (juce::XmlElement& xml, const juce::String& name, const juce::File& self,
                              bool replaceExisting)
{
    PresetFileResult result;
    const auto trimmed = name.trim();
    const auto fileName = presetFileName (trimmed);
    const auto folder = userPresetsFolder();
    if (fileName.isEmpty())
        return { "\"" + trimmed + "\" cannot be used as a preset name", {}, {} };
    if (folder.getFullPathName().isEmpty() || ! folder.createDirectory())
        return { "The presets folder cannot be created", {}, {} };

    const auto target = folder.getChildFile (fileName + ".vrig");
    if (const auto other = findUserPreset (trimmed, self); other != juce::File())
    {
        if (! replaceExisting)
            return { "A preset named \"" + trimmed + "\" already exists", other, {} };
        // The one replaced goes the way a deleted one does, unless this is
        // about to be written over it.
        if (other != target && deleteUserPreset (other, true) == PresetDeletion::failed)
            return { "The preset \"" + trimmed + "\" could not be replaced", other, {} };
    }

    xml.setAttribute ("presetName", trimmed);
    if (! writePresetXml (xml, target))
        return { "Could not write " + target.getFullPathName(), {}, {} };
    result.file = target;
    return result;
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

    const auto file = folder.getChildFile (fileName + ".vrig");
    if (! writePresetFile (processor, trimmed, file))
        return false;
    // Names are matched ignoring letter case everywhere (as Windows' files
    // are), so the preset saved replaces any other of its name rather than
    // standing beside it; the one replaced goes the way a deleted one does.
    for (auto other = findUserPreset (trimmed, file); other != juce::File(); other = findUserPreset (trimmed, file))
        if (deleteUserPreset (other, true) == PresetDeletion::failed)
            break;

    selection.presetName = trimmed;
    selection.presetFile = file;
    markPresetUnedited (processor, selection);
    return true;
}

bool readUserPreset (RigmontProcessor& processor, PresetSelection& selection, const juce::File& file,
                     juce::String* problem)
{
    juce::String refusal;
    const auto xml = readPresetXml (file, refusal);
    if (xml == nullptr)
    {
        if (problem != nullptr)
            *problem = refusal;
        return false;
    }

    const auto tree = juce::ValueTree::fromXml (*xml);
    replaceParameterState (processor.getParameterState(), tree);
    applyExtraState (processor, tree);
    selection.presetName = storedName (*xml, file);
    selection.program = -1;
    selection.presetFile = file;
    markPresetUnedited (processor, selection);
    return true;
}

std::vector<UserPresetEntry> listUserPresets()
{
    std::vector<UserPresetEntry> entries;
    const auto folder = userPresetsFolder();
    if (folder.getFullPathName().isEmpty())
        return entries;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.vrig"))
        entries.push_back ({ readPresetName (file), file });
    std::sort (entries.begin(), entries.end(), [] (const UserPresetEntry& a, const UserPresetEntry& b) {
        if (const int order = a.name.compareIgnoreCase (b.name); order != 0)
            return order < 0;
        return a.file.getFullPathName() < b.file.getFullPathName();
    });
    return entries;
}

juce::File findUserPreset (const juce::String& name, const juce::File& except)
{
    const auto trimmed = name.trim();
    for (const auto& entry : listUserPresets())
        if (entry.file != except && entry.name.trim().equalsIgnoreCase (trimmed))
            return entry.file;
    const auto fileName = presetFileName (trimmed);
    if (fileName.isEmpty())
        return {};
    // Also a file that would be written over, whatever it stores.
    const auto target = userPresetsFolder().getChildFile (fileName + ".vrig");
    return target.existsAsFile() && target != except ? target : juce::File();
}

PresetFileResult renameUserPreset (const juce::File& file, const juce::String& newName, bool replaceExisting)
{
    juce::String problem;
    auto xml = readPresetXml (file, problem);
    if (xml == nullptr)
        return { file.getFileName() + " " + problem, {}, {} };
    auto result = placePreset (*xml, newName, file, replaceExisting);
    // Written under the new name first: a failure loses nothing.
    if (result.done() && result.file != file && ! file.deleteFile())
        result.error = "Renamed, but " + file.getFullPathName() + " could not be removed";
    return result;
}

PresetDeletion deleteUserPreset (const juce::File& file, bool deleteWithoutTrash)
{
    if (! file.existsAsFile())
        return PresetDeletion::failed;
    if (moveToSystemTrash (file))
        return PresetDeletion::movedToTrash;
    if (! deleteWithoutTrash)
        return PresetDeletion::noTrash;
    return file.deleteFile() ? PresetDeletion::deleted : PresetDeletion::failed;
}

PresetFileResult importUserPreset (const juce::File& source, bool replaceExisting)
{
    juce::String problem;
    auto xml = readPresetXml (source, problem);
    if (xml == nullptr)
        return { source.getFileName() + " " + problem + "; nothing was imported", {}, {} };
    const auto name = storedName (*xml, source);
    // A file already in the folder imports onto itself.
    return placePreset (*xml, name, source, replaceExisting);
}

juce::File presetExportFile (const juce::File& target)
{
    // Added, not put in place of another: "Lead v1.2" is not "Lead v1".
    return target.hasFileExtension ("vrig") ? target : target.getSiblingFile (target.getFileName() + ".vrig");
}

juce::String exportPreset (RigmontProcessor& processor, const PresetSelection& selection, const juce::File& target)
{
    const auto file = presetExportFile (target);
    if (file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return "Could not write " + file.getFullPathName();
    if (! writePresetFile (processor, selection.presetName, file))
        return "Could not write " + file.getFullPathName();
    return {};
}

} // namespace vrig
