/*
 * Extends the JUCE slider with a parameter binding, keyboard steps, focus tracking and a cached
 * knob face. Key presses go through setValue() inside a drag notification, so an attachment made
 * by attachTo() sees them as it sees a mouse drag. Value and focus changes repaint the parent
 * component, which draws what surrounds the slider.
 */
#include "editor/ControlSlider.h"

#include "editor/KeyboardSteps.h"
#include "editor/MidiLearn.h"
#include "editor/ParameterLookup.h"

#include <cstring>

namespace vrig
{

ControlSlider::ControlSlider() { setWantsKeyboardFocus (true); }

std::unique_ptr<juce::SliderParameterAttachment> ControlSlider::attachTo (juce::AudioProcessorValueTreeState& state,
                                                                          const juce::String& parameterId,
                                                                          const juce::String& fallbackTitle)
{
    auto* parameter = findParameter (&state, parameterId);
    if (parameter == nullptr)
    {
        setTitle (fallbackTitle);
        return {};
    }
    // The caller must keep the returned attachment for as long as the binding should last and
    // destroy it before this slider. The reset value is set after it because the attachment's
    // constructor sets one too, without this choice of modifier.
    auto attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, *this, state.undoManager);
    setDoubleClickReturnValue (true, defaultPlainValue (*parameter), juce::ModifierKeys::altModifier);
    setTitle (parameter->getName (64));
    setTooltipAndHelp (shortParameterName (*parameter) + "  (double-click to reset)");
    return attachment;
}

void ControlSlider::setTooltipAndHelp (const juce::String& text)
{
    setTooltip (text);
    setHelpText (text);
}

bool ControlSlider::keyPressed (const juce::KeyPress& key)
{
    const auto step = keyStepFor (key);
    if (step.kind == KeyStep::none)
        return false;

    // The slider's own travel: with an attachment, its parameter's skewed range.
    juce::NormalisableRange<double> travel (
        getMinimum(), getMaximum(), [this] (double, double, double p) { return proportionOfLengthToValue (p); },
        [this] (double, double, double v) { return valueToProportionOfLength (v); });
    travel.interval = getInterval();

    const auto target = keyStepTarget (
        travel, [this] (double value) { return getTextFromValue (value); }, getValue(), step);
    // A press that changes nothing, such as End at the maximum, opens no gesture but still counts
    // as handled. The synchronous notification delivers the new value before the gesture closes at
    // the end of the scope.
    if (target != getValue())
    {
        const ScopedDragNotification gesture (*this);
        setValue (target, juce::sendNotificationSync);
    }
    return true;
}

void ControlSlider::focusGained (FocusChangeType cause)
{
    focusFromKeyboard = cause != focusChangedByMouseClick;

    if (auto* owner = getParentComponent())
        owner->repaint();
}

void ControlSlider::focusLost (FocusChangeType)
{
    focusFromKeyboard = false;

    if (auto* owner = getParentComponent())
        owner->repaint();
}

void ControlSlider::valueChanged()
{
    if (auto* owner = getParentComponent())
        owner->repaint();
}

void ControlSlider::paint (juce::Graphics& g)
{
    if (! isRotary())
        return juce::Slider::paint (g);

    // The key packs all that the cached face depends on: the proportion's float bits in the upper
    // half, the fill colour in the lower, and two flags XORed in. Bit 62 is free for the enabled
    // flag because a float from 0 to 1 never sets its top exponent bit. Anything new that alters
    // the face must go into the key, or a stale image may be drawn.
    const auto proportion = (float) valueToProportionOfLength (getValue());
    juce::uint32 proportionBits = 0;
    std::memcpy (&proportionBits, &proportion, sizeof (proportionBits));
    const bool bipolar = getProperties().getWithDefault ("bipolar", false);
    const auto key = ((juce::int64) proportionBits << 32)
        ^ (juce::int64) findColour (rotarySliderFillColourId).getARGB() ^ ((juce::int64) (isEnabled() ? 1 : 0) << 62)
        ^ ((juce::int64) (bipolar ? 1 : 0) << 61);
    face.draw (g, getLocalBounds(), key, [this] (juce::Graphics& fg) { juce::Slider::paint (fg); });
}

void ControlSlider::mouseDown (const juce::MouseEvent& e)
{
    if (! MidiLearn::handlesClick (*this, e))
        juce::Slider::mouseDown (e);
}

} // namespace vrig
