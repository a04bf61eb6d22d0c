/*
 * Lays out and paints a vertical slider between its value text and its caption. The slider handles
 * input and the parameter, while paint draws both texts and the focus ring, relying on the slider
 * to request repaints of its parent. On a short component the value band takes its height first,
 * then the caption band, and the slider gets the rest.
 */
#include "editor/Fader.h"

#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"

namespace vrig
{

Fader::Fader (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& labelText,
              juce::Colour colour)
    : label (labelText)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::trackColourId, colour);
    addAndMakeVisible (slider);

    attachment = slider.attachTo (state, parameterId, labelText);
}

// The attachment listens to the slider, so it must go first.
Fader::~Fader() { attachment.reset(); }

void Fader::setTooltip (const juce::String& text) { slider.setTooltipAndHelp (text); }

// The threshold matches rounding to one decimal: 0.04 reads "0.0" without a sign, 3 reads "+3.0".
// Negative values bring their own minus.
juce::String Fader::valueText (double value) { return (value > 0.05 ? "+" : "") + juce::String (value, 1); }

void Fader::resized()
{
    const auto h = getHeight();
    // A height of 100 leaves the slider 68 pixels; a height of 20 gives 16, 4 and none.
    const auto top = juce::jmin (h, 16);
    const auto bottom = juce::jmin (h - top, 16);
    slider.setBounds (0, top, getWidth(), h - top - bottom);
}

void Fader::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto enabled = isEnabled();

    g.setColour (enabled ? Palette::cream : Palette::dimText);
    g.setFont (juce::Font (10.5f));
    g.drawText (valueText (slider.getValue()), 0, 0, w, juce::jmin (h, 14), juce::Justification::centred, false);

    const auto labelHeight = juce::jmin (h - juce::jmin (h, 14), 14);
    g.setColour (Palette::dimText);
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawFittedText (label, 0, h - labelHeight, w, labelHeight, juce::Justification::centred, 1);

    // The ring fits in the 2 pixels between each text and the slider.
    if (slider.showsFocusOutline())
        drawFocusRing (g, slider.getBounds().toFloat().expanded (1.0f), 3.0f);
}

std::unique_ptr<juce::AccessibilityHandler> Fader::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace vrig
