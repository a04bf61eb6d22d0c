/*
 * Draws a round lamp switch and decides which input reaches the toggle button beneath. Space is
 * turned into a click here, and a press that opens the MIDI menu is withheld along with its
 * release.
 */
#include "editor/PowerButton.h"

#include "editor/DrawingHelpers.h"
#include "editor/MidiLearn.h"
#include "editor/Palette.h"

#include <utility>

namespace vrig
{

// A mouse click leaves keyboard focus where it was, so clicking draws no focus ring.
PowerButton::PowerButton (juce::Colour colour) : ledColour (colour) { setMouseClickGrabsKeyboardFocus (false); }

PowerButton::~PowerButton() = default;

bool PowerButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey))
    {
        // The click is posted as a message, so the state has not flipped yet on return.
        triggerClick();
        return true;
    }

    return juce::ToggleButton::keyPressed (key);
}

void PowerButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The largest circle that leaves one pixel for the dark rim: at 30 by 24, s is 22 and o is (4,
    // 1). The clamp keeps tiny sizes from going negative.
    const auto s = juce::jmax (0.0f, juce::jmin (w - 2.0f, h - 2.0f));
    const juce::Point<float> o { (w - 2.0f - s) / 2.0f + 1.0f, (h - 2.0f - s) / 2.0f + 1.0f };
    const auto lit = getToggleState();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 178));
    g.fillEllipse (o.x - 1.0f, o.y - 1.0f, s + 2.0f, s + 2.0f);

    g.setGradientFill (
        { juce::Colour (0xff6a6d72), o, juce::Colour (0xff1c1d1f), o + juce::Point<float> (s, s), false });
    g.fillEllipse (o.x, o.y, s, s);

    auto lamp = juce::Rectangle<float> (o.x, o.y, s, s).reduced (0.16f * s);

    if (down)
        lamp.translate (0.0f, 0.5f);

    drawLed (g, lamp, ledColour, lit);

    const auto centre = lamp.getCentre();
    const auto r = 0.27f * lamp.getWidth();
    juce::Path symbol;
    // Angles run clockwise from the top, so the arc leaves a 1.5 radian gap there for the upright
    // stroke.
    symbol.addCentredArc (centre.x, centre.y, r, r, 0.0f, 0.75f, juce::MathConstants<float>::twoPi - 0.75f, true);
    symbol.startNewSubPath (centre.x, centre.y - r - 1.0f);
    symbol.lineTo (centre.x, centre.y - 0.5f);

    const auto symbolColour = lit ? juce::Colours::black.withAlpha ((juce::uint8) 140)
                                  : (highlighted ? Palette::cream : Palette::dimText).withAlpha ((juce::uint8) 204);
    g.setColour (symbolColour);
    g.strokePath (symbol, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (hasKeyboardFocus (false))
        drawFocusRing (g, { o.x - 1.0f, o.y - 1.0f, s + 2.0f, s + 2.0f }, (s + 2.0f) * 0.5f);
}

void PowerButton::mouseDown (const juce::MouseEvent& e)
{
    pressOpenedMenu = MidiLearn::handlesClick (*this, e);
    if (! pressOpenedMenu)
        juce::ToggleButton::mouseDown (e);
}

void PowerButton::mouseUp (const juce::MouseEvent& e)
{
    // Reads and clears the flag in one step; the base class never saw that press, so it must not
    // see its release.
    if (! std::exchange (pressOpenedMenu, false))
        juce::ToggleButton::mouseUp (e);
}

} // namespace vrig
