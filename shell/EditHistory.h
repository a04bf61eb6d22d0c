#pragma once
// Undo and redo of what the player did in the editor, per instance and in
// memory only, on JUCE's UndoManager.
//
// Parameter edits are recorded by themselves: the editor brackets each one
// in a gesture (a knob turn from press to release, a key press, a click on a
// switch or a choice), and each gesture that moved its parameter becomes one
// step; gestures that overlap (a microphone dragged across the cone and
// along the rail) make one step together. Hosts, MIDI and the state make no
// gestures, so their changes are never recorded; a step holds the values
// before and after it, so undoing it sets its parameters back to where they
// were before it, wherever they have been moved since.
//
// Everything else the editor changes goes through record (the pedal order,
// impulse files, the capture, presets), which keeps the rig before and
// after and restores only what the step changed, or through perform with a
// step of its own (the compare switch and copies).
//
// Gestures on one control that follow each other closely continue its step:
// a turn of the mouse wheel or a held arrow key arrives notch by notch, each
// notch a gesture of its own, and is undone as one turn.
//
// The history keeps the newest steps within maxBytes, and at least
// minSteps whatever their size. Message thread only; nothing here runs on
// the audio thread.
#include "shell/PluginState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace vrig
{

class EditHistory : private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int maxBytes = 1 << 20, minSteps = 50;
    // How soon after a step's last gesture another on the same control
    // continues the step.
    static constexpr double continuationMilliseconds = 500.0;

    EditHistory (RigmontProcessor&, PresetSelection&);
    ~EditHistory() override;

    bool canUndo() const { return steps.canUndo(); }
    bool canRedo() const { return steps.canRedo(); }
    // The name of the step an undo or a redo would take back ("Amp Gain").
    juce::String getUndoDescription() const { return steps.getUndoDescription(); }
    juce::String getRedoDescription() const { return steps.getRedoDescription(); }
    bool undo();
    bool redo();
    void clear()
    {
        continuableParameter = -1;
        steps.clearUndoHistory();
    }
    int getBytesKept() const { return steps.getNumberOfUnitsTakenUpByStoredCommands(); }

    // Runs an edit that is not a parameter gesture and records it as one
    // step called `name`, when it changed anything.
    void record (const juce::String& name, const std::function<void()>& edit);
    // Performs a step that knows how to undo itself and records it.
    void perform (std::unique_ptr<juce::UndoableAction> step, const juce::String& name);

    // Where the history reads the time, in milliseconds; tests replace it.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

private:
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void parameterValueChanged (int, float) override {}
    void afterChange();

    RigmontProcessor& processor;
    PresetSelection& selection;
    juce::UndoManager steps { maxBytes, minSteps };

    // Per parameter: whether the editor holds it in a gesture, and its value
    // when that began.
    std::vector<bool> inGesture;
    std::vector<float> valueAtStart;
    int openGestures = 0;
    // The newest step's control, while that step is one control's gestures
    // and nothing came after it, and when its last gesture ended.
    int continuableParameter = -1;
    double continuableSince = 0.0;

    JUCE_DECLARE_NON_COPYABLE (EditHistory)
};

} // namespace vrig
