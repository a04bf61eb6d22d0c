/*
 * Paints JUCE's stock widgets in dark metal with orange, teal and cream accents. The constructor
 * fills the colour table, and the drawing methods look most widget colours up again with
 * findColour, so a colour set on a single widget overrides the table. JUCE calls the overrides
 * while painting; they keep no state between calls and derive their measures from the size they
 * are handed. Knobs take the longest path: rotaryGeometry sizes the rings, arcOrigin and valueArc
 * turn the value into angles, and drawRotarySlider layers the result from the scale inwards. The
 * small helpers at the top use one angle convention, so ticks, arcs and pointer line up.
 */
#include "editor/RigmontLookAndFeel.h"

#include "editor/PresetBox.h"

#include <cmath>

namespace vrig
{

namespace
{
// The alpha runs from 0 to 255. The cast picks the 8-bit overload of withAlpha over the float one,
// which expects 0 to 1; a number above 255 would wrap round.
juce::Colour black (int alpha) { return juce::Colours::black.withAlpha ((juce::uint8) alpha); }
juce::Colour white (int alpha) { return juce::Colours::white.withAlpha ((juce::uint8) alpha); }

// A point at radius rho and angle theta, clockwise from 12 o'clock.
juce::Point<float> polar (juce::Point<float> centre, float rho, float theta)
{
    // Screen y grows downwards, hence the minus: theta 0 gives the point straight above the
    // centre, a quarter turn (pi / 2) the point to its right. JUCE's arcs count their angles the
    // same way.
    return { centre.x + rho * std::sin (theta), centre.y - rho * std::cos (theta) };
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float width)
{
    juce::Path arc;
    // The last argument starts a new sub-path; without it the arc would be joined by a line to
    // wherever the path stood before.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Here from and to are radii along one angle, not angles as in strokeArc.
void strokeRadial (juce::Graphics& g, juce::Point<float> centre, float from, float to, float theta, float width)
{
    g.drawLine ({ polar (centre, from, theta), polar (centre, to, theta) }, width);
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

// The slider caps share one recipe: shadow, metal face, outline.
void drawSliderCap (juce::Graphics& g, juce::Rectangle<float> cap, juce::Colour faceTop)
{
    // The shadow is the cap's own shape moved down 1.5 pixels, so it shows below the face. The
    // outline is left to the callers, which draw it last, over their cream mark.
    g.setColour (black (153));
    g.fillRoundedRectangle (cap.translated (0.0f, 1.5f), 2.0f);
    g.setGradientFill ({ faceTop, 0.0f, cap.getY(), juce::Colour (0xff1a1b1d), 0.0f, cap.getBottom(), false });
    g.fillRoundedRectangle (cap, 2.0f);
}
} // namespace

// These are defaults for all widgets using this look. A disabled or highlighted state has no entry
// of its own for buttons and sliders: the drawing methods derive it by changing alpha or
// brightness.
RigmontLookAndFeel::RigmontLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::ComboBox::backgroundColourId, Palette::well);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::textColourId, Palette::cream.interpolatedWith (Palette::orange, 0.45f));
    setColour (juce::ComboBox::arrowColourId, Palette::orange);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::cream);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::orange.withAlpha ((juce::uint8) 89));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::cream);
    setColour (juce::TextButton::buttonColourId, Palette::buttonFace);
    setColour (juce::TextButton::buttonOnColourId, Palette::teal);
    setColour (juce::TextButton::textColourOffId, Palette::cream);
    setColour (juce::TextButton::textColourOnId, Palette::background);
    setColour (juce::Label::textColourId, Palette::cream);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::teal);
    setColour (juce::Slider::trackColourId, Palette::teal);
    setColour (juce::TooltipWindow::backgroundColourId, Palette::panel);
    setColour (juce::TooltipWindow::textColourId, Palette::cream);
    setColour (juce::TooltipWindow::outlineColourId, Palette::outline);
}

//==============================================================================
void RigmontLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    // The colour JUCE passes in is ignored; the face is chosen from the toggle state below. It
    // sits 1.5 pixels inside the button, so a 60 x 24 button has a 57 x 21 face, and the clamp
    // keeps a tiny button from getting a negative size.
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    auto face = juce::Rectangle<float> (1.5f, 1.5f, juce::jmax (0.0f, w - 3.0f), juce::jmax (0.0f, h - 3.0f));

    // Pressing moves the face down half a pixel without resizing it; drawButtonText moves the
    // caption by a whole pixel to match.
    if (down)
        face.setY (2.0f);

    const auto lit = button.getToggleState();
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);

    // The dark bed fills nearly the whole button and stays visible as a rim around the smaller
    // face, so it has to be painted first.
    g.setColour (black (191));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f);

    float highlightAlpha;

    if (lit)
    {
        // The glow reaches one pixel past the bounds on each side, so it tints the bed right up to
        // the edges of the component.
        g.setColour (on.withAlpha ((juce::uint8) 41));
        g.fillRoundedRectangle (-1.0f, -1.0f, w + 2.0f, h + 2.0f, 5.5f);

        const auto e = highlighted ? on.brighter (0.1f) : on;
        g.setGradientFill ({ e.brighter (0.35f), 0.0f, face.getY(), e.darker (0.35f), 0.0f, face.getBottom(), false });
        g.fillRoundedRectangle (face, 3.0f);

        const auto centre = face.getCentre();
        // A radial gradient takes its radius from the distance between its two points: on a face
        // 20 pixels high the white bloom fades out 16 pixels from the centre, as if a lamp sat
        // behind the button.
        g.setGradientFill ({ white (76), centre, juce::Colours::transparentWhite,
                             centre.translated (0.0f, -0.8f * face.getHeight()), true });
        g.fillRoundedRectangle (face, 3.0f);
        highlightAlpha = 0.4f;
    }
    else
    {
        auto u = button.findColour (juce::TextButton::buttonColourId);

        if (highlighted)
            u = u.brighter (0.15f);

        g.setGradientFill ({ u.brighter (0.25f), 0.0f, face.getY(), u.darker (0.45f), 0.0f, face.getBottom(), false });
        g.fillRoundedRectangle (face, 3.0f);
        // The texture goes over the gradient at half opacity, so the shading still shows through
        // the brushing.
        g.setTiledImageFill (brushedTexture(), 0, 0, 0.5f);
        g.fillRoundedRectangle (face, 3.0f);
        highlightAlpha = 0.16f;
    }

    // The bright top edge starts and ends 3 pixels in, which is the corner radius, so it stays on
    // the straight part of the face.
    g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
    g.drawLine (face.getX() + 3.0f, face.getY() + 0.75f, face.getRight() - 3.0f, face.getY() + 0.75f, 1.0f);

    g.setColour (black (230));
    g.drawRoundedRectangle (face, 3.0f, 0.8f);

    // Passing false asks about this button alone, not about a focused child.
    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, face.expanded (0.5f), 3.5f);
}

juce::Font RigmontLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The text grows with the button up to a limit: a height of 20 gives 11 points, and from 24
    // pixels upwards it stays at 13.
    return boldFont (juce::jmin (0.55f * (float) buttonHeight, 13.0f), 0.03f);
}

void RigmontLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    // The caption colour follows the toggle state, as the face does: dark text on a lit button,
    // light text on an unlit one.
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    // One line only: a caption too long for the box is squeezed and then cut short instead of
    // wrapping.
    g.drawFittedText (button.getButtonText(), 4, 2 + (down ? 1 : 0), button.getWidth() - 8, button.getHeight() - 4,
                      juce::Justification::centred, 1);
}

//==============================================================================
void RigmontLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    drawBrushedPanel (g, { 0.0f, 0.0f, (float) width, (float) height }, Palette::panel, 0.0f);
    g.setColour (Palette::orange.withAlpha ((juce::uint8) 128));
    g.drawRect (0, 0, width, height, 1);
}

juce::Font RigmontLookAndFeel::getPopupMenuFont() { return juce::Font (14.0f); }

//==============================================================================
void RigmontLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    // The button rectangle JUCE offers is not used; the arrow is placed from the right edge
    // instead, and positionComboBoxText must keep the text clear of it.
    const auto w = (float) width, h = (float) height;
    drawInsetWell (g, { 0.0f, 0.0f, w, h }, 3.0f);

    const auto u = box.findColour (juce::ComboBox::backgroundColourId).interpolatedWith (Palette::orange, 0.05f);
    const juce::Rectangle<float> face { 2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f) };
    // The gradient covers the face's own height, from 2 pixels below the top to 2 above the
    // bottom, leaving the well visible as a recessed frame.
    g.setGradientFill ({ u.brighter (0.35f), 0.0f, 2.0f, u, 0.0f, h - 2.0f, false });
    g.fillRoundedRectangle (face, 2.0f);
    g.setColour (white (10));
    g.fillRoundedRectangle (face.withHeight (0.45f * face.getHeight()), 2.0f);

    juce::Path arrow;
    // The arrow spans 17 to 9 pixels from the right edge. In a box 120 wide that is 103 to 111,
    // while the text ends at 100.
    arrow.startNewSubPath (w - 17.0f, h / 2.0f - 2.0f);
    arrow.lineTo (w - 13.0f, h / 2.0f + 2.5f);
    arrow.lineTo (w - 9.0f, h / 2.0f - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.4f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));

    // A PresetBox decides for itself when its ring shows. For other boxes the cast gives null and
    // plain keyboard focus decides.
    const auto* presets = dynamic_cast<const PresetBox*> (&box);
    if (presets != nullptr ? presets->showsFocusRing() : box.hasKeyboardFocus (false))
        drawFocusRing (g, { 0.75f, 0.75f, w - 1.5f, h - 1.5f }, 3.0f);
}

juce::Font RigmontLookAndFeel::getComboBoxFont (juce::ComboBox&) { return juce::Font (13.0f); }

void RigmontLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label starts at 6 and ends 20 pixels before the right edge, 3 short of the arrow.
    // Widening the arrow in drawComboBox means changing the 26 here too.
    label.setBounds (6, 1, box.getWidth() - 26, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void RigmontLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                           juce::Slider& slider)
{
    // Just the two plain single-value styles are drawn here. Others, such as bars or range
    // sliders, go to the base class, which also needs the minimum and maximum positions.
    if (style != juce::Slider::LinearVertical && style != juce::Slider::LinearHorizontal)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    const auto fill = slider.findColour (juce::Slider::trackColourId).withAlpha (slider.isEnabled() ? 0.9f : 0.35f);
    const auto fx = (float) x, fy = (float) y, w = (float) width, h = (float) height;

    if (style == juce::Slider::LinearVertical)
    {
        // Bipolar: the fill runs from the centre line to the cap either way.
        const auto slotX = fx + (w - 5.0f) / 2.0f;
        drawInsetWell (g, { slotX, fy, 5.0f, h }, 2.5f);

        // The line marks the middle of the travel, not the place of value zero. Integer division
        // keeps it on a whole pixel: a height of 101 puts it 50 below the top.
        const auto centreY = (float) (y + height / 2);
        g.setColour (Palette::orange.withAlpha ((juce::uint8) 153));
        g.fillRect (fx + 3.0f, centreY, juce::jmax (0.0f, w - 6.0f), 1.0f);

        g.setColour (fill);
        // Taking the smaller y and the absolute difference serves both directions. With the centre
        // at 60, a cap at 40 gives a fill from 40 to 60 and a cap at 80 one from 60 to 80.
        g.fillRoundedRectangle (slotX + 1.0f, juce::jmin (centreY, sliderPos), 3.0f, std::abs (sliderPos - centreY),
                                1.5f);

        // The cap leaves 2 pixels free on each side until the slider is 30 wide, then stays at 26.
        const auto capWidth = juce::jmax (0.0f, juce::jmin (w - 4.0f, 26.0f));
        const auto cap = juce::Rectangle<float> (capWidth, 11.0f).withCentre ({ slotX + 2.5f, sliderPos });
        drawSliderCap (g, cap, juce::Colour (0xff55585d));
        g.setColour (Palette::cream);
        g.fillRect (cap.getX() + 3.0f, sliderPos - 0.75f, juce::jmax (0.0f, capWidth - 6.0f), 1.5f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (cap, 2.0f, 0.8f);
    }
    else
    {
        const auto wellY = fy + (h - 6.0f) / 2.0f;
        drawInsetWell (g, { fx, wellY, w, 6.0f }, 3.0f);

        g.setColour (fill);
        // A horizontal slider fills from its left end. The clamp gives an empty fill when the
        // thumb stands at the very start, where the width would come out as -1.
        g.fillRoundedRectangle (fx + 1.0f, wellY + 1.0f, juce::jmax (0.0f, sliderPos - (fx + 1.0f)), 4.0f, 2.0f);

        const auto thumbHeight = juce::jmin (h, 18.0f);
        const auto thumb = juce::Rectangle<float> (12.0f, thumbHeight).withCentre ({ sliderPos, fy + h / 2.0f });
        drawSliderCap (g, thumb, juce::Colour (0xff4a4d52));
        g.setColour (Palette::cream);
        g.fillRect (sliderPos - 0.75f, thumb.getY() + 3.0f, 1.5f, juce::jmax (0.0f, thumbHeight - 6.0f));
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (thumb, 2.0f, 0.8f);
    }
}

// Works from the outside in: ticks, gap, arc, gap, body. A 62 x 62 box gives an outer radius of
// 30, ticks of 3, an arc 2.25 wide at radius 22.575 and a body of 19.35 with 40 grip lines. The
// minimum widths eat up small knobs: a 22 x 22 box leaves a body of 0.5, too little to draw. Arc
// and body radius can come out negative, so callers must test them before drawing.
RigmontLookAndFeel::RotaryGeometry RigmontLookAndFeel::rotaryGeometry (int width, int height) noexcept
{
    RotaryGeometry geometry;
    geometry.outerRadius = juce::jmax (0.0f, juce::jmin ((float) width - 2.0f, (float) height - 2.0f) / 2.0f);
    const auto R = geometry.outerRadius;
    geometry.tickLength = juce::jmax (2.5f, 0.1f * R);
    geometry.arcWidth = juce::jmax (2.0f, 0.075f * R);
    // The 1.6 is the length factor of the long ticks in drawRotarySlider; the two must change
    // together or the ticks run into the arc.
    geometry.arcRadius = R - 1.6f * geometry.tickLength - geometry.arcWidth / 2.0f - 1.5f;
    geometry.bodyRadius = geometry.arcRadius - geometry.arcWidth / 2.0f - juce::jmax (2.0f, 0.07f * R);
    geometry.gripLines = geometry.bodyRadius > 18.0f ? 40 : 28;
    return geometry;
}

float RigmontLookAndFeel::arcOrigin (juce::Slider& slider)
{
    // The property is set on the slider itself; without it the arc starts at the beginning of the
    // travel.
    if (! (bool) slider.getProperties().getWithDefault ("bipolar", false))
        return 0.0f;
    // The slider's own mapping is asked, so a skewed range is respected. On a linear -24 to +12
    // range, zero lies at 24 / 36, about 0.67. A range that merely touches zero, such as 0 to 10,
    // gets the middle instead.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        return juce::jlimit (0.0f, 1.0f, (float) slider.valueToProportionOfLength (0.0));
    return 0.5f;
}

juce::Range<float> RigmontLookAndFeel::valueArc (float startAngle, float endAngle, float proportion,
                                                 float originProportion) noexcept
{
    const auto angle = startAngle + proportion * (endAngle - startAngle);
    const auto origin = startAngle + originProportion * (endAngle - startAngle);
    // The order matters because a juce::Range whose end lies below its start collapses to nothing.
    // From -2.4 to 2.4, a proportion of 0.25 with its origin at 0.5 gives the angles -1.2 to 0.
    return { juce::jmin (origin, angle), juce::jmax (origin, angle) };
}

void RigmontLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                           float start, float end, juce::Slider& slider)
{
    const auto geometry = rotaryGeometry (width, height);
    const auto R = geometry.outerRadius;

    if (R <= 0.0f)
        return;

    const juce::Point<float> m { (float) x + 1.0f + ((float) width - 2.0f) / 2.0f,
                                 (float) y + 1.0f + ((float) height - 2.0f) / 2.0f };
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);
    const auto enabled = slider.isEnabled();
    const auto angle = start + proportion * (end - start);

    // Scale: 11 ticks, the ends and the middle long.
    const auto tick = geometry.tickLength;

    for (int i = 0; i <= 10; ++i)
    {
        const auto major = i == 0 || i == 5 || i == 10;
        const auto theta = start + (float) i / 10.0f * (end - start);
        g.setColour (Palette::orange.withAlpha (enabled ? (major ? 0.9f : 0.55f) : 0.3f));
        // Ticks grow inwards from the outer radius, so long and short ones share the same outer
        // end.
        strokeRadial (g, m, R, R - (major ? 1.6f * tick : tick), theta, major ? 1.4f : 1.0f);
    }

    const auto aw = geometry.arcWidth;
    const auto ar = geometry.arcRadius;

    // On a very small knob the arc radius drops to zero or below, and the scale is all that
    // remains.
    if (ar > 0.0f)
    {
        // The dark groove covers the full travel and is 1.5 wider than the value arc, so a thin
        // rim stays visible on both sides of it.
        g.setColour (black (204));
        strokeArc (g, m, ar, start, end, aw + 1.5f);

        const auto arc = valueArc (start, end, proportion, arcOrigin (slider));

        if (enabled)
        {
            // A faint stroke 2.8 times as wide goes under the arc as its glow. A disabled knob
            // gets no glow and a grey arc, below.
            g.setColour (fill.withAlpha ((juce::uint8) 56));
            strokeArc (g, m, ar, arc.getStart(), arc.getEnd(), 2.8f * aw);
            g.setColour (fill);
            strokeArc (g, m, ar, arc.getStart(), arc.getEnd(), aw);
        }
        else
        {
            g.setColour (fill.withSaturation (0.0f).withAlpha ((juce::uint8) 102));
            strokeArc (g, m, ar, arc.getStart(), arc.getEnd(), aw);
        }
    }

    // Too small for a body: the scale and the arc carry the value alone.
    if (! geometry.hasBody())
        return;

    const auto J = geometry.bodyRadius;

    // Two shadows, a wide faint one lower down and a tight dark one nearer, both shifted downwards
    // as if the light came from above.
    g.setColour (black (76));
    g.fillEllipse (circle (m.translated (0.0f, 0.16f * J), J + 2.5f));
    g.setColour (black (153));
    g.fillEllipse (circle (m.translated (0.0f, 0.07f * J), J + 0.8f));

    g.setGradientFill ({ juce::Colour (0xff3d4044), 0.0f, m.y - J, juce::Colour (0xff0f1011), 0.0f, m.y + J, false });
    g.fillEllipse (circle (m, J));

    // Knurling turns with the knob; its highlights are brightest at the bottom.
    const auto lines = geometry.gripLines;

    for (int k = 0; k < lines; ++k)
    {
        // Adding the knob's angle makes the grooves turn with the value. With 40 lines they stand
        // 9 degrees apart.
        const auto theta = angle + juce::MathConstants<float>::twoPi * (float) k / (float) lines;
        g.setColour (black (140));
        strokeRadial (g, m, J - 0.6f, 0.8f * J, theta, 1.0f);
        // The brightness depends on where a line ends up on screen, not on its number: 0.04 at 12
        // o'clock, 0.11 at 6 o'clock. The lighting therefore stays put while the knob turns.
        g.setColour (juce::Colours::white.withAlpha (0.04f + 0.07f * (0.5f - 0.5f * std::cos (theta))));
        strokeRadial (g, m, J - 0.8f, 0.82f * J, theta + 0.06f, 0.7f);
    }

    g.setColour (juce::Colours::black);
    g.drawEllipse (circle (m, J), 1.0f);

    // From here on k is the radius of the smooth cap, which covers the inner 74 percent of the
    // body and leaves the knurling as a ring around it.
    const auto k = 0.74f * J;
    juce::ColourGradient capFill (juce::Colour (0xff5a5d62), m.x - k, m.y - k, juce::Colour (0xff1a1b1d), m.x + k,
                                  m.y + k, false);
    capFill.addColour (0.45, juce::Colour (0xff2d2f32));
    capFill.addColour (0.7, juce::Colour (0xff35373b));
    g.setGradientFill (capFill);
    g.fillEllipse (circle (m, k));

    g.setColour (white (9));
    const auto ringStep = juce::jmax (1.6f, 0.12f * k);

    // The step is at least 1.6, so the loop ends even on the smallest body. A cap radius of 14.3
    // gives a step of 1.72 and six rings.
    for (auto rho = 0.3f * k; rho < k; rho += ringStep)
        g.drawEllipse (circle (m, rho), 0.6f);

    g.setColour (white (64));
    // The glint uses fixed angles, from lower left over the top to just right of it, and so does
    // not turn with the value.
    strokeArc (g, m, k - 0.5f, -2.2f, 0.6f, 0.9f);
    g.setColour (black (178));
    g.drawEllipse (circle (m, k), 0.8f);

    const auto pointerWidth = juce::jmax (1.8f, 0.1f * J);
    juce::Path pointer;
    // The pointer runs from inside the cap out across the knurling, nearly to the body's edge, so
    // it is drawn after both. It is stroked twice: a shadow 0.8 pixels lower, then the line
    // itself.
    pointer.startNewSubPath (polar (m, 0.3f * k, angle));
    pointer.lineTo (polar (m, 0.96f * J, angle));
    const juce::PathStrokeType pointerStroke (pointerWidth, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded);

    g.setColour (black (153));
    g.strokePath (pointer, pointerStroke, juce::AffineTransform::translation (0.0f, 0.8f));
    g.setColour (enabled ? Palette::cream : Palette::dimText);
    g.strokePath (pointer, pointerStroke);
}

//==============================================================================
void RigmontLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (Palette::panel);
    g.fillRect (0, 0, width, height);
    g.setColour (Palette::orange.withAlpha ((juce::uint8) 153));
    g.drawRect (0, 0, width, height, 1);
    g.setColour (Palette::cream);
    g.setFont (juce::Font (13.0f));
    // The box size comes from the base class, as getTooltipBounds is not overridden here. Up to
    // six lines are fitted into it, with the text squeezed if it needs more room.
    g.drawFittedText (text, 6, 3, width - 12, height - 6, juce::Justification::centredLeft, 6);
}

} // namespace vrig
