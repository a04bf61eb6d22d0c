/*
 * Ties a toggling button to a parameter through an attachment that carries changes both ways,
 * while presses that open the MIDI menu are kept from the button.
 */
#include "editor/ParamPill.h"

#include "editor/MidiLearn.h"
#include "editor/ParameterLookup.h"

#include <utility>

namespace vrig
{

ParamPill::ParamPill (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      const juce::String& buttonText, juce::Colour onColour)
    : PillButton (buttonText, onColour)
{
    // The attachment sends the toggle state on a click, so the click itself must flip it.
    setClickingTogglesState (true);

    if (auto* parameter = findParameter (&state, parameterId))
    {
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, state.undoManager);
        setTitle (parameter->getName (64));
        setTooltip (parameter->getName (64));
    }
}

// The attachment refers to this button and must go first.
ParamPill::~ParamPill() { attachment.reset(); }

void ParamPill::mouseDown (const juce::MouseEvent& e)
{
    pressOpenedMenu = MidiLearn::handlesClick (*this, e);
    if (! pressOpenedMenu)
        PillButton::mouseDown (e);
}

void ParamPill::mouseUp (const juce::MouseEvent& e)
{
    if (! std::exchange (pressOpenedMenu, false))
        PillButton::mouseUp (e);
}

} // namespace vrig
