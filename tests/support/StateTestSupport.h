#pragma once
// Helpers shared by the state, preset and fuzz tests.
#include "shell/RigmontProcessor.h"
#include "support/ParameterHelpers.h"
#include "support/UserEnvironment.h"

#include <cstdlib>

namespace vrig::test
{

inline juce::MemoryBlock saveState (RigmontProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

inline juce::MemoryBlock blobOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// The XML inside a blob, read independently of the processor.
inline std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
{
    if (blob.getSize() <= 9)
        return {};
    return juce::parseXML (
        juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));
}

inline void restore (RigmontProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Gives the processor a preset name as a host can: by restoring its own
// state under that name, which leaves everything else as it was.
inline void showPresetName (RigmontProcessor& p, const juce::String& name)
{
    auto xml = xmlOf (saveState (p));
    xml->setAttribute ("presetName", name);
    restore (p, blobOf (*xml));
}

// The names of everything in the user presets folder, letter case ignored
// in their order.
inline juce::StringArray presetFolderContents()
{
    juce::StringArray names;
    for (const auto& f :
         RigmontProcessor::presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (true);
    return names;
}

inline juce::File writeTestImpulse (const juce::File& file)
{
    juce::AudioBuffer<float> impulse (1, 64);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (impulse, 0, impulse.getNumSamples());
    return file;
}

} // namespace vrig::test
