/*
 * Draws a caption, a rotary slider and the slider's value text as one control. The constructor
 * styles the slider and attaches it to its parameter; resized places the dial, and paint puts the
 * caption above it and the text under it, asking the slider for its value at each paint. Caption
 * fonts come from one helper, shared by paint and the static size query, so both agree on the
 * size.
 */
#include "editor/Knob.h"

#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"

namespace vrig
{

namespace
{
constexpr float captionHeight = 10.5f;
constexpr float captionKerning = 0.02f;
constexpr float smallestCaption = 8.5f;

juce::Font captionFont (const juce::String& caption, int width)
{
    auto font = boldFont (captionHeight, captionKerning);

    // The first try keeps the kerning; the smaller ones drop it and go from 10 down to 8.5 in half
    // steps. A caption still too wide at 8.5 is left for drawFittedText to squeeze.
    for (auto h = captionHeight - 0.5f; font.getStringWidthFloat (caption) > (float) width && h >= smallestCaption;
         h -= 0.5f)
        font = boldFont (h, 0.0f);

    return font;
}
} // namespace

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& labelText,
            juce::Colour colour, bool bipolar)
    : label (labelText)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setColour (juce::Slider::rotarySliderFillColourId, colour);
    // From 225 to 495 degrees, clockwise from the top: a sweep of 270 degrees that stops at its
    // ends.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity (220);
    slider.setVelocityBasedMode (false);
    slider.getProperties().set ("bipolar", bipolar);
    addAndMakeVisible (slider);

    attachment = slider.attachTo (state, parameterId, labelText);
}

// The attachment refers to the slider, so it has to go first.
Knob::~Knob() { attachment.reset(); }

void Knob::setName (const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void Knob::setTooltip (const juce::String& text) { slider.setTooltipAndHelp (text); }

float Knob::captionFontHeight (const juce::String& caption, int width)
{
    return captionFont (caption.toUpperCase(), width).getHeight();
}

void Knob::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto labelStrip = juce::jmin (h, 15);
    const auto valueStrip = juce::jmin (h - labelStrip, 24);
    const auto space = h - labelStrip - valueStrip;
    // An 80 by 100 knob leaves 100 - 15 - 24 = 61 pixels, so the dial is 61 wide at x 9, y 15.
    const auto d = juce::jmax (0, juce::jmin (space, w - 8, 64));
    slider.setBounds ((w - d) / 2, labelStrip + (space - d) / 2, d, d);
}

void Knob::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto enabled = isEnabled();

    const auto caption = label.toUpperCase();
    g.setColour (Palette::orange.withAlpha (enabled ? 0.9f : 0.45f));
    g.setFont (captionFont (caption, w));
    g.drawFittedText (caption, 0, 0, w, juce::jmin (h, 14), juce::Justification::centred, 1, 0.7f);

    g.setColour (enabled ? Palette::cream : Palette::dimText);
    g.setFont (juce::Font (12.0f));
    g.drawFittedText (slider.getTextFromValue (slider.getValue()), 0, slider.getBottom() + 1, w, 15,
                      juce::Justification::centred, 1);

    if (slider.showsFocusOutline())
        drawFocusRing (g, slider.getBounds().toFloat().expanded (2.0f), slider.getWidth() * 0.5f + 2.0f);
}

std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

} // namespace vrig
