/*
 * Switches and copies between the two settings through undoable steps. select and copy check their
 * arguments and hand a step to the edit history; the step's perform and undo then exchange or
 * overwrite settings through takeSounding, makeSound and swap. The sounding setting lives in the
 * processor and the preset selection, so it is captured before anything replaces it, while the
 * other one is held in waiting. writeTo and restoreFrom carry the waiting tree and the sounding
 * letter through the plugin state.
 */
#include "shell/AbCompare.h"

#include "shell/EditHistory.h"
#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
const juce::Identifier compareChild ("COMPARE"), soundingAttribute ("sounding");
// Indexed by a and b. The names are also saved as the sounding attribute, so changing them would
// make an earlier state with B sounding load as A.
const char* const settingNames[2] = { "A", "B" };
} // namespace

class AbCompare::SwitchStep : public juce::UndoableAction
{
public:
    explicit SwitchStep (AbCompare& c) : compare (c) {}
    bool perform() override
    {
        compare.swap();
        return true;
    }
    // Swapping twice puts each setting and letter back, so undoing is the same exchange again.
    bool undo() override { return perform(); }
    int getSizeInUnits() override { return (int) sizeof (*this); }

private:
    AbCompare& compare;
};

// Keeps what the copy wrote over, to put it back.
class AbCompare::CopyStep : public juce::UndoableAction
{
public:
    CopyStep (AbCompare& c, bool ontoSounding) : compare (c), toSounding (ontoSounding) {}
    bool perform() override
    {
        if (toSounding)
        {
            overwritten = compare.takeSounding();
            if (compare.waiting.tree.isValid())
                compare.makeSound (compare.waiting);
        }
        else
        {
            // Assigning a ValueTree rebinds the reference, so overwritten goes on holding the old
            // tree when waiting gets a new one.
            overwritten = compare.waiting;
            compare.waiting = compare.takeSounding();
        }
        return true;
    }
    bool undo() override
    {
        if (toSounding)
            compare.makeSound (overwritten);
        else
            compare.waiting = overwritten;
        return true;
    }
    int getSizeInUnits() override
    {
        // The setting kept, about as large as its text.
        return (int) sizeof (*this) + 64 * overwritten.tree.getNumChildren();
    }

private:
    AbCompare& compare;
    const bool toSounding;
    Setting overwritten;
};

AbCompare::AbCompare (RigmontProcessor& p, PresetSelection& s, EditHistory& h)
    : processor (p), selection (s), history (h)
{}

void AbCompare::select (int setting)
{
    if ((setting != a && setting != b) || setting == sounding)
        return;
    history.perform (std::make_unique<SwitchStep> (*this), juce::String ("Switch to ") + settingNames[setting]);
}

void AbCompare::copy (int from, int to)
{
    // Until the compare is first used B is A: a copy either way would change
    // nothing, and must not stand in the history as a step that does.
    if (from == to || (from != a && from != b) || (to != a && to != b) || ! waiting.tree.isValid())
        return;
    // The step stores a direction, not letters: with B sounding, copying A to B writes onto the
    // sounding setting, B to A onto the waiting one.
    history.perform (std::make_unique<CopyStep> (*this, to == sounding),
                     juce::String ("Copy ") + settingNames[from] + " to " + settingNames[to]);
}

AbCompare::Setting AbCompare::takeSounding() const
{
    return { captureSetting (processor, selection), selection.presetFile };
}

void AbCompare::makeSound (const Setting& setting)
{
    applySetting (processor, selection, setting.tree);
    selection.presetFile = setting.presetFile;
}

void AbCompare::swap()
{
    // Captured first because makeSound replaces what the processor holds. On the first switch
    // nothing is applied: the same sound goes on as B, and its capture waits as A.
    auto left = takeSounding();
    if (waiting.tree.isValid())
        makeSound (waiting);
    waiting = std::move (left);
    sounding = 1 - sounding;
}

void AbCompare::writeTo (juce::ValueTree& state)
{
    state.removeChild (state.getChildWithName (compareChild), nullptr);
    // Until the compare is first used B is A, and the state says nothing.
    if (! waiting.tree.isValid())
        return;
    juce::ValueTree child (compareChild);
    // This replaces the child's properties, so the sounding attribute has to be set afterwards.
    child.copyPropertiesAndChildrenFrom (waiting.tree.createCopy(), nullptr);
    child.setProperty (soundingAttribute, settingNames[sounding], nullptr);
    state.appendChild (child, nullptr);
}

void AbCompare::restoreFrom (const juce::ValueTree& state)
{
    const auto child = state.getChildWithName (compareChild);
    sounding = child.isValid() && child.getProperty (soundingAttribute).toString() == settingNames[b] ? b : a;
    waiting = {};
    if (! child.isValid())
        return;
    // The contents go back under the parameter state's own type, without the attribute that
    // writeTo added.
    waiting.tree = juce::ValueTree (processor.getParameterState().state.getType());
    waiting.tree.copyPropertiesAndChildrenFrom (child.createCopy(), nullptr);
    waiting.tree.removeProperty (soundingAttribute, nullptr);
}

} // namespace vrig
