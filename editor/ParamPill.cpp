/*
 * Builds a toggling pill and binds it to a parameter; with an unknown ID it still toggles but
 * drives nothing.
 */
#include "editor/ParamPill.h"

#include "editor/ParameterLookup.h"

namespace vrig
{

ParamPill::ParamPill (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      const juce::String& buttonText, juce::Colour onColour)
    : PillButton (buttonText, onColour)
{
    setClickingTogglesState (true);

    if (auto* parameter = findParameter (&state, parameterId))
    {
        attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, *this, state.undoManager);
        setTitle (parameter->getName (64));
        setTooltip (parameter->getName (64));
    }
}

// The attachment refers to this button, so it goes while the button still exists.
ParamPill::~ParamPill() { attachment.reset(); }

} // namespace vrig
