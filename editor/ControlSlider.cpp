#include "editor/ControlSlider.h"

#include <cstring>

namespace vrig
{

ControlSlider::ControlSlider() { setWantsKeyboardFocus (true); }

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

    const auto proportion = (float) valueToProportionOfLength (getValue());
    juce::uint32 proportionBits = 0;
    std::memcpy (&proportionBits, &proportion, sizeof (proportionBits));
    const bool bipolar = getProperties().getWithDefault ("bipolar", false);
    const auto key = ((juce::int64) proportionBits << 32)
        ^ (juce::int64) findColour (rotarySliderFillColourId).getARGB() ^ ((juce::int64) (isEnabled() ? 1 : 0) << 62)
        ^ ((juce::int64) (bipolar ? 1 : 0) << 61);
    face.draw (g, getLocalBounds(), key, [this] (juce::Graphics& fg) { juce::Slider::paint (fg); });
}

} // namespace vrig
