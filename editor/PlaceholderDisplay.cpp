#include "editor/PlaceholderDisplay.h"

#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"

namespace vrig
{

PlaceholderDisplay::PlaceholderDisplay (const juce::String& name) : displayName (name)
{
    setComponentID (name);
    setTitle (name);
    // Clicks pass through the display itself, but child components can still receive them.
    setInterceptsMouseClicks (false, true);
}

PlaceholderDisplay::~PlaceholderDisplay() = default;

void PlaceholderDisplay::setDetail (const juce::String& newDetail)
{
    if (newDetail != detail)
    {
        detail = newDetail;
        repaint();
    }
}

void PlaceholderDisplay::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const float corner = juce::jmin (6.0f, bounds.getHeight() / 4.0f);
    screen.draw (g, getLocalBounds(), 0, [&] (juce::Graphics& sg) { drawScreen (sg, bounds, corner); });

    auto text = getLocalBounds().reduced (6, 2);
    // The inset takes 2 pixels at the top and bottom, so a detail line needs a component at least
    // 34 high.
    const bool twoLines = detail.isNotEmpty() && text.getHeight() >= 30;
    g.setColour (Palette::dimText);
    // Narrow displays (the meters) get a smaller caption rather than a cut one.
    g.setFont (boldFont (
        juce::jlimit (7.0f, 12.0f, juce::jmin ((float) text.getHeight() * 0.6f, (float) text.getWidth() / 6.5f)),
        0.0f));
    // removeFromTop also shrinks text, so the detail drawn below gets only the lower half.
    g.drawFittedText (displayName.toUpperCase(), twoLines ? text.removeFromTop (text.getHeight() / 2) : text,
                      juce::Justification::centred, 1, 0.7f);

    if (twoLines)
    {
        g.setColour (Palette::cream.withAlpha (0.8f));
        g.setFont (juce::Font (11.0f));
        g.drawFittedText (detail, text, juce::Justification::centredTop, 2, 0.7f);
    }

    bezel.draw (g, getLocalBounds(), 0, [&] (juce::Graphics& bg) { drawScreenBezel (bg, bounds, corner); });
}

} // namespace vrig
