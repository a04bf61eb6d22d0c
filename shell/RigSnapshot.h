#pragma once
// What the player hears, taken as plain values: every parameter, the pedal
// order, the impulse files and the capture. Undo steps keep one from before
// and one from after an edit and put back only what differs between them;
// the preset box compares the rig with the one its preset left. Message
// thread.
#include "shell/ChainOrder.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vrig
{

class RigmontProcessor;

struct RigSnapshot
{
    std::vector<float> values; // normalised, by the processor's parameter index
    ChainOrder order = defaultChainOrder;
    juce::String impulsePaths[2], capturePath;

    static RigSnapshot of (RigmontProcessor&);

    // Equal as far as anyone can hear: values closer than a host's rounding
    // of them count as the same.
    bool soundsLike (const RigSnapshot& other) const;

    // Brings the rig from `from` to this snapshot, touching only what differs
    // between the two: files first (loading one switches its source, which
    // the values then set as they were), the order, then the values, each
    // inside a gesture so hosts record it like any edit.
    void restoreOver (RigmontProcessor&, const RigSnapshot& from) const;

    // Roughly what it takes in memory, for bounding the undo history.
    int sizeInBytes() const;
};

} // namespace vrig
