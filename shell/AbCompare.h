#pragma once
// Two complete settings per instance, A and B, to compare: one sounds, the
// other waits (parameters, pedal order, impulse files, capture, and the
// preset each came from). Switching changes the whole rig at once; the
// parameters' smoothing and the cabinet's and the capture's cross-fades keep
// it free of clicks. Copies put the sounding setting over the waiting one
// or the other way round. Every switch and copy is an undoable step.
//
// Until the compare is first used, B is A: the first switch to B (or copy
// onto it) takes A as it is then. Both settings are saved in the state, and
// nowhere else: the sounding one as the state has always held it, so older
// builds load it as their whole setting, and the waiting one, once there is
// one, in a "COMPARE" child they ignore. A state without that child loads
// as A, with B equal to A. Message thread.
#include "shell/PluginState.h"

namespace vrig
{

class EditHistory;

class AbCompare
{
public:
    static constexpr int a = 0, b = 1;

    AbCompare (RigmontProcessor&, PresetSelection&, EditHistory&);

    int getSounding() const noexcept { return sounding; }
    // Makes `setting` sound, keeping the one that sounded until now.
    void select (int setting);
    // Copies one setting over the other; copying onto the sounding one
    // changes what is heard.
    void copy (int from, int to);

    // The waiting setting in a state; restoring from a state without one
    // (or from an empty tree) makes B equal to A again.
    void writeTo (juce::ValueTree& state);
    void restoreFrom (const juce::ValueTree& state);

private:
    class SwitchStep;
    class CopyStep;

    struct Setting
    {
        juce::ValueTree tree; // as captureSetting makes it; invalid while B is A
        juce::File presetFile;
    };

    Setting takeSounding() const;
    void makeSound (const Setting&);
    void swap();

    RigmontProcessor& processor;
    PresetSelection& selection;
    EditHistory& history;
    int sounding = a;
    Setting waiting;

    JUCE_DECLARE_NON_COPYABLE (AbCompare)
};

} // namespace vrig
