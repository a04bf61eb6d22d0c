#pragma once
// The renderer's editor pictures: a PNG or JPEG of the plug-in window and a
// JSON list of where every part of the main panel sits, both made without a
// window on screen.
#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace vrig
{

class RigmontEditor;
class RigmontProcessor;
class TunerAnalysis;

struct SnapshotOptions
{
    juce::File snapshot, layout; // a default File = not wanted
    int width = 1440, height = 780;
    int page = 0; // 0 pedals, 1 amp, 2 cab, 3 effects

    bool wanted() const { return snapshot != juce::File() || layout != juce::File(); }
};

// Takes --snapshot, --snapshot-size, --page or --layout with its value.
// Returns an error message, or an empty string.
juce::String applySnapshotOption (SnapshotOptions& options, const juce::String& option, const juce::String& value);

// The editor opened on the processor, off screen. Ticked in audio time while
// a render plays, its meters, spectrum and tuner show that audio as a live
// window would, and the pictures are taken from it afterwards.
class EditorSnapshot
{
public:
    EditorSnapshot (RigmontProcessor& processor, const SnapshotOptions& options);
    ~EditorSnapshot();

    // One run of the editor's timer.
    void tick();
    // Takes the picture and the list now, while audio plays; without this
    // they are taken when the files are written.
    void capture();
    // The editor's tuner, which reads the processor's input tap while open.
    const TunerAnalysis& getTuner() const;

    // Writes the files asked for: all of them whole, or none. Returns an
    // error message or "".
    juce::String write();

private:
    RigmontProcessor& processor;
    const SnapshotOptions options;
    std::unique_ptr<RigmontEditor> editor;
    juce::Image picture;
    juce::String layoutJson;
    bool captured = false;
};

} // namespace vrig
