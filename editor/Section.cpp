/*
 * Paints a titled card whose lit look follows its power switch. A click or a host change reaches
 * the button, whose onClick calls onToggle and repaints; paint then asks isOn how bright the LED
 * and title should be. The fixed card artwork goes through a cache, and whatever can change is
 * drawn over it.
 */
#include "editor/Section.h"

#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"
#include "editor/ParameterLookup.h"

namespace vrig
{

Section::Section (const juce::String& titleText, juce::AudioProcessorValueTreeState* state,
                  const juce::String& enableParameterId, juce::Colour accentColour)
    : title (titleText), accent (accentColour)
{
    setTitle (titleText);

    if (state != nullptr && enableParameterId.isNotEmpty())
    {
        powerButton = std::make_unique<PowerButton> (accent);
        addAndMakeVisible (*powerButton);

        if (auto* parameter = findParameter (state, enableParameterId))
        {
            attachment =
                std::make_unique<juce::ButtonParameterAttachment> (*parameter, *powerButton, state->undoManager);
            powerButton->setTitle (parameter->getName (64));
            powerButton->setTooltip ("Enable " + parameter->getName (64));
        }

        // The attachment, a listener, has already moved the parameter by the
        // time onClick runs; host changes arrive here the same way.
        powerButton->onClick = [this] {
            if (onToggle)
                onToggle();

            repaint();
        };
    }
}

// The attachment refers to the button, so it has to go first; the explicit reset keeps that true
// even if the members are reordered.
Section::~Section() { attachment.reset(); }

bool Section::isOn() const noexcept { return powerButton == nullptr || powerButton->getToggleState(); }

void Section::setHighlight (float newHighlight)
{
    // Clamping keeps the outline in paint within its range: alpha up to 0.8, thickness from just
    // over 1 to 2 pixels.
    newHighlight = juce::jlimit (0.0f, 1.0f, newHighlight);

    if (newHighlight != highlight)
    {
        highlight = newHighlight;
        repaint();
    }
}

juce::Rectangle<int> Section::getContentBounds() const noexcept
{
    // Leaves 8 pixels at the sides, 32 on top for the title and 4 below: a 200 x 100 card gives
    // 184 x 64. A tiny card gives an empty area, not a negative one.
    return { 8, 32, juce::jmax (0, getWidth() - 16), juce::jmax (0, getHeight() - 36) };
}

void Section::setShortTitle (const juce::String& text)
{
    shortTitle = text;
    repaint();
}

juce::Font Section::titleFont() { return boldFont (12.5f, 0.06f); }

juce::Rectangle<float> Section::getTitleBox() const noexcept
{
    // The box ends at width - 31, five pixels before the power switch that resized places at width
    // - 26.
    return { 21.0f, 6.0f, juce::jmax (0.0f, (float) getWidth() - 52.0f), 20.0f };
}

juce::String Section::getDrawnTitle() const
{
    const auto full = title.toUpperCase();
    // The short title is returned without being measured; if it is too wide as well, drawText in
    // paint ends it with an ellipsis.
    if (shortTitle.isEmpty() || titleFont().getStringWidthFloat (full) <= getTitleBox().getWidth())
        return full;
    return shortTitle.toUpperCase();
}

void Section::childrenChanged()
{
    // The focus order otherwise sorts by position; controls tab in the order
    // they were added.
    for (int i = 0; i < getNumChildComponents(); ++i)
        if (auto* child = getChildComponent (i); child->getExplicitFocusOrder() == 0)
            child->setExplicitFocusOrder (i + 1);
}

void Section::resized()
{
    if (powerButton != nullptr)
        powerButton->setBounds (getWidth() - 26, 5, 18, 18);
}

void Section::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    card.draw (g, getLocalBounds(), 0, [w, h] (juce::Graphics& cg) {
        drawPanelCard (cg, { 1.0f, 1.0f, w - 2.0f, h - 2.0f }, 5.0f);
        if (h > 150.0f)
        {
            drawScrew (cg, { 8.0f, h - 8.0f }, 2.6f);
            drawScrew (cg, { w - 8.0f, h - 8.0f }, 2.6f);
        }
    });

    if (highlight > 0.0f)
    {
        g.setColour (accent.withAlpha (0.8f * highlight));
        g.drawRoundedRectangle (1.5f, 1.5f, w - 3.0f, h - 3.0f, 5.0f, highlight + 1.0f);
    }

    const auto lit = isOn();
    drawLed (g, { 9.0f, 12.0f, 7.0f, 7.0f }, accent, lit);

    g.setColour (Palette::orange.withAlpha ((juce::uint8) (lit ? 255 : 128)));
    g.setFont (titleFont());
    g.drawText (getDrawnTitle(), getTitleBox(), juce::Justification::centredLeft, true);

    // Both lines are inset by 8 pixels a side, so a card of 16 pixels or less has no room for
    // them.
    if (w > 16.0f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 178));
        g.fillRect (8.0f, 28.0f, w - 16.0f, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 18));
        g.fillRect (8.0f, 29.0f, w - 16.0f, 1.0f);
    }
}

} // namespace vrig
