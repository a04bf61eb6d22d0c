#include "shell/EditHistory.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{
namespace
{
void setInGesture (juce::AudioProcessorParameter& parameter, float value)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (value);
    parameter.endChangeGesture();
}

// One parameter gesture: its value before and after, normalised.
class ParameterStep : public juce::UndoableAction
{
public:
    ParameterStep (juce::AudioProcessorParameter& p, float from, float to) : parameter (p), before (from), after (to) {}

    bool perform() override
    {
        // The gesture itself already set the value; a redo sets it again.
        if (parameter.getValue() != after)
            setInGesture (parameter, after);
        return true;
    }
    bool undo() override
    {
        setInGesture (parameter, before);
        return true;
    }
    int getSizeInUnits() override { return (int) sizeof (*this); }
    // A gesture that continues this one on the same control: one step from
    // where this began to where that ended.
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        if (auto* following = dynamic_cast<ParameterStep*> (next);
            following != nullptr && &following->parameter == &parameter)
            return new ParameterStep (parameter, before, following->after);
        return nullptr;
    }

private:
    juce::AudioProcessorParameter& parameter;
    const float before, after;
};

// The preset bar's part of a step: what it shows and what counts as edited.
bool sameSelection (const PresetSelection& a, const PresetSelection& b)
{
    return a.program == b.program && a.presetName == b.presetName && a.presetFile == b.presetFile
        && a.baseline.has_value() == b.baseline.has_value() && (! a.baseline || a.baseline->soundsLike (*b.baseline));
}

// Any other edit: the rig and the preset bar before and after, of which an
// undo or a redo puts back only what the edit changed.
class RigStep : public juce::UndoableAction
{
public:
    struct Side
    {
        RigSnapshot rig;
        PresetSelection selection;
    };

    RigStep (RigmontProcessor& p, PresetSelection& s, Side from, Side to)
        : processor (p), selection (s), before (std::move (from)), after (std::move (to))
    {}

    static Side take (RigmontProcessor& p, const PresetSelection& s) { return { RigSnapshot::of (p), s }; }
    bool changesAnything() const
    {
        return ! before.rig.soundsLike (after.rig) || ! sameSelection (before.selection, after.selection);
    }

    bool perform() override
    {
        if (! done)
            return done = true; // the edit itself has been made
        return restore (after, before);
    }
    bool undo() override { return restore (before, after); }
    int getSizeInUnits() override
    {
        return (int) sizeof (*this) + before.rig.sizeInBytes() + after.rig.sizeInBytes()
            + 2 * (int) before.rig.values.size() * (int) sizeof (float); // the baselines
    }

private:
    bool restore (const Side& target, const Side& from)
    {
        target.rig.restoreOver (processor, from.rig);
        if (! sameSelection (target.selection, from.selection))
            selection = target.selection;
        return true;
    }

    RigmontProcessor& processor;
    PresetSelection& selection;
    const Side before, after;
    bool done = false;
};
} // namespace

EditHistory::EditHistory (RigmontProcessor& p, PresetSelection& s)
    : processor (p),
      selection (s),
      inGesture ((size_t) p.getParameters().size(), false),
      valueAtStart ((size_t) p.getParameters().size(), 0.0f)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

bool EditHistory::undo()
{
    continuableParameter = -1;
    if (! steps.undo())
        return false;
    afterChange();
    return true;
}

bool EditHistory::redo()
{
    continuableParameter = -1;
    if (! steps.redo())
        return false;
    afterChange();
    return true;
}

void EditHistory::record (const juce::String& name, const std::function<void()>& edit)
{
    auto before = RigStep::take (processor, selection);
    edit();
    auto step =
        std::make_unique<RigStep> (processor, selection, std::move (before), RigStep::take (processor, selection));
    if (step->changesAnything())
        perform (std::move (step), name);
}

void EditHistory::perform (std::unique_ptr<juce::UndoableAction> step, const juce::String& name)
{
    continuableParameter = -1;
    steps.beginNewTransaction (name);
    steps.perform (step.release());
    afterChange();
}

void EditHistory::afterChange()
{
    // The host cannot see the order, files or presets as parameters.
    processor.stateEditedInEditor();
}

void EditHistory::parameterGestureChanged (int index, bool starting)
{
    // Undo and redo bracket their own changes in gestures for the host; and
    // only the editor, on the message thread, makes the gestures recorded.
    if (steps.isPerformingUndoRedo() || ! juce::isPositiveAndBelow (index, (int) inGesture.size())
        || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto* parameter = processor.getParameters()[index];
    const auto i = (size_t) index;
    if (starting)
    {
        if (inGesture[i])
            return;
        const bool continues = openGestures == 0 && index == continuableParameter && ! steps.canRedo()
            && clock() - continuableSince < continuationMilliseconds;
        if (openGestures++ == 0 && ! continues)
        {
            continuableParameter = -1;
            steps.beginNewTransaction();
        }
        inGesture[i] = true;
        valueAtStart[i] = parameter->getValue();
        return;
    }
    if (! inGesture[i])
        return;
    inGesture[i] = false;
    --openGestures;

    const float value = parameter->getValue();
    if (value == valueAtStart[i])
        return; // a click on a knob: no edit
    processor.parameterEditedInEditor();
    // Overlapping gestures share one step, named after the first to end.
    const bool first = steps.getNumActionsInCurrentTransaction() == 0;
    steps.perform (new ParameterStep (*parameter, valueAtStart[i], value));
    if (first)
        steps.setCurrentTransactionName (parameter->getName (64));
    // Only a step of this control alone goes on with its next gesture.
    const bool alone = openGestures == 0 && steps.getNumActionsInCurrentTransaction() == 1;
    continuableParameter = alone ? index : -1;
    continuableSince = clock();
}

} // namespace vrig
