/*
 * Gathers the files a run names and checks them without creating or changing any. Files to read
 * must exist, files to write need an existing folder, and then no written file may be one that is
 * read or written under another role. The role stored with each file is what the messages call it,
 * so the names given in runFiles reach the user.
 */
#include "RunFiles.h"

#include "FileIdentity.h"
#include "shell/RigmontProcessor.h"
#include "shell/UserPresets.h"

namespace vrig
{
namespace
{
juce::String said (const NamedFile& f, const juce::String& what)
{
    return f.role + ": " + f.file.getFullPathName() + " " + what;
}

// "the input", or "the --state (PATH)" when the path was spelt otherwise.
juce::String sameFileAs (const NamedFile& written, const NamedFile& other)
{
    auto text = "is the same file as the " + other.role;
    if (other.file != written.file)
        text << " (" << other.file.getFullPathName() << ")";
    return text + "; choose another file";
}

void add (std::vector<NamedFile>& files, const juce::String& role, const juce::File& file)
{
    // A default File means the option was not given; if it were listed, checkReadable would report
    // it as not found.
    if (file != juce::File())
        files.push_back ({ role, file });
}
} // namespace

juce::String checkReadable (const NamedFile& f)
{
    if (f.file.isDirectory())
        return said (f, "is a folder");
    if (! f.file.existsAsFile())
        return said (f, "not found");
    return {};
}

// A file that already exists passes, since writing over it is allowed; a missing folder is
// refused, not created.
juce::String checkWritable (const NamedFile& f)
{
    if (f.file.isDirectory())
        return said (f, "is a folder");
    if (! f.file.getParentDirectory().isDirectory())
        return said (f, "is in a folder that does not exist");
    return {};
}

RunFiles runFiles (const RenderOptions& o, const juce::File& loadedPreset)
{
    RunFiles files;
    add (files.reads, "input", o.input);
    add (files.reads, "--state", o.stateIn);
    add (files.reads, "--preset", loadedPreset);
    add (files.reads, "--ir-a", o.impulseFiles[0]);
    add (files.reads, "--ir-b", o.impulseFiles[1]);
    add (files.reads, "--capture", o.captureFile);
    add (files.reads, "--midi", o.midiFile);

    add (files.writes, "output", o.output);
    add (files.writes, "--tuner-log", o.tunerLog);
    add (files.writes, "--save-state", o.stateOut);
    add (files.writes, "--snapshot", o.snapshot.snapshot);
    add (files.writes, "--layout", o.snapshot.layout);

    // When no file name can be made from the preset's name, savedPreset stays a default File.
    if (o.savePresetName.isNotEmpty() && presetFileName (o.savePresetName).isNotEmpty())
        files.savedPreset =
            RigmontProcessor::presetsFolder().getChildFile (presetFileName (o.savePresetName) + ".vrig");
    files.loadedPreset = loadedPreset;
    return files;
}

juce::String checkRunFiles (const RunFiles& files)
{
    for (const auto& read : files.reads)
        if (auto error = checkReadable (read); error.isNotEmpty())
            return error;
    for (const auto& written : files.writes)
        if (auto error = checkWritable (written); error.isNotEmpty())
            return error;

    for (size_t i = 0; i < files.writes.size(); ++i)
    {
        const auto& written = files.writes[i];
        for (const auto& read : files.reads)
            if (isSameFile (written.file, read.file))
                return said (written, sameFileAs (written, read));
        // Looking only at earlier entries compares each pair once and reports it under the later
        // role: an output and a tuner log on one path are reported as --tuner-log.
        for (size_t j = 0; j < i; ++j)
            if (isSameFile (written.file, files.writes[j].file))
                return said (written, sameFileAs (written, files.writes[j]));
    }

    const NamedFile preset { "--save-preset", files.savedPreset };
    for (const auto& other : files.writes)
        if (isSameFile (preset.file, other.file))
            return said (other, sameFileAs (other, preset));
    // Saving over the user preset that --preset loaded is allowed, so that file is passed over. A
    // --state file at the saved preset's path still clashes when a different preset was loaded.
    for (const auto& read : files.reads)
        if (! isSameFile (read.file, files.loadedPreset) && isSameFile (preset.file, read.file))
            return said (preset, sameFileAs (preset, read));
    return {};
}

} // namespace vrig
