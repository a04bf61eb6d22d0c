#pragma once
// Shared pieces of the editor tests: an open editor on a processor, pumping
// the message loop, and reading a control's value in its parameter's units.
#include "editor/Choice.h"
#include "editor/Fader.h"
#include "editor/Knob.h"
#include "editor/PanelInventory.h"
#include "editor/ParamPill.h"
#include "editor/PowerButton.h"
#include "editor/RigmontEditor.h"
#include "shell/RigmontProcessor.h"
#include "support/MessagePump.h"

#include <functional>
#include <optional>

namespace vrig::test
{

inline juce::RangedAudioParameter& parameterOf (RigmontProcessor& p, const juce::String& id)
{
    return *p.getParameterState().getParameter (id);
}

inline double parameterValue (RigmontProcessor& p, const juce::String& id)
{
    auto& parameter = parameterOf (p, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

inline void setParameter (RigmontProcessor& p, const juce::String& id, float plainValue)
{
    auto& parameter = parameterOf (p, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

// Restores the processor's own state with one of its file attributes ("irA",
// "irB", "capture") naming the path, as a project that names the file does.
inline void restoreStateNaming (RigmontProcessor& p, const char* attribute, const juce::String& path)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    xml->setAttribute (attribute, path);
    blob.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// What a bound control shows, in its parameter's units (choices: the index,
// switches: 0 or 1); nothing for parts that are not bound controls.
inline std::optional<double> controlValue (const juce::Component& c)
{
    if (auto* knob = dynamic_cast<const Knob*> (&c))
        return const_cast<Knob*> (knob)->getSlider().getValue();
    if (auto* fader = dynamic_cast<const Fader*> (&c))
        return const_cast<Fader*> (fader)->getSlider().getValue();
    if (auto* choice = dynamic_cast<const Choice*> (&c))
        return (double) const_cast<Choice*> (choice)->getComboBox().getSelectedItemIndex();
    if (dynamic_cast<const ParamPill*> (&c) != nullptr || dynamic_cast<const PowerButton*> (&c) != nullptr)
        return static_cast<const juce::Button&> (c).getToggleState() ? 1.0 : 0.0;
    return {};
}

// Every bound control of the panel with its parameter ID.
inline std::vector<std::pair<juce::String, const juce::Component*>> boundControls (const MainPanel& panel)
{
    std::vector<std::pair<juce::String, const juce::Component*>> controls;
    for (const auto& item : listPanelItems (panel))
        if (controlValue (*item.component).has_value())
            controls.emplace_back (item.identifier, item.component);
    return controls;
}

struct OpenEditor
{
    RigmontProcessor processor;
    std::unique_ptr<RigmontEditor> editor { new RigmontEditor (processor) };
    MainPanel& panel = editor->getMainPanel();
};

} // namespace vrig::test
