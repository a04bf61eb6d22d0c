#pragma once
// Every file a run of the renderer reads or writes, each with the option
// that names it ("input" and "output" for the two plain arguments), checked
// before any of them is touched: a render never writes over a file it reads
// (the DI it renders, the state it starts from) or writes two things into
// one file. The messages are the same for every option.
#include "RenderOptions.h"

#include <vector>

namespace vrig
{

struct NamedFile
{
    juce::String role; // the option, or "input" / "output"
    juce::File file;
};

// "" when the file can be read, else "ROLE: PATH not found" or "ROLE: PATH
// is a folder".
juce::String checkReadable (const NamedFile& file);

// "" when the file can be written, else "ROLE: PATH is a folder" or "ROLE:
// PATH is in a folder that does not exist".
juce::String checkWritable (const NamedFile& file);

struct RunFiles
{
    std::vector<NamedFile> reads, writes;
    // The user preset --save-preset writes (its folder is made when missing)
    // and the one --preset reads: saving a preset under the name it was
    // loaded by is how a preset is changed, so those two may be one file.
    juce::File savedPreset, loadedPreset;
};

// The files the options name; `loadedPreset` is the user preset file --preset
// chose, if any.
RunFiles runFiles (const RenderOptions& options, const juce::File& loadedPreset);

// Every file read can be read, every file written can be written, and no
// file written is a file read or another file written. Returns the first
// problem, or "".
juce::String checkRunFiles (const RunFiles& files);

} // namespace vrig
