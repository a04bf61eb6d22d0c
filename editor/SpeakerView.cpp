/*
 * Shows a speaker with two microphones on it and a distance rail beside it, and lets mouse, wheel
 * and keys move them. The parameters hold the real state: painting reads them afresh, and edits
 * write to them, a drag as one host gesture and each wheel or key step as its own. getGeometry is
 * the common base, since painting, hit testing and dragging have to agree on where things are.
 * repaintIfChanged compares a text snapshot, so changes made elsewhere also reach the screen. A
 * mic that plays an impulse file keeps its rail handle, greyed, but cannot be moved here.
 */
#include "editor/SpeakerView.h"

#include "cabinet/CabinetTables.h"
#include "editor/DisplayAccessibility.h"
#include "editor/DrawingHelpers.h"
#include "editor/InertControls.h"
#include "editor/KeyboardSteps.h"
#include "editor/MicFiles.h"
#include "editor/Palette.h"
#include "editor/ParameterLookup.h"
#include "shell/RigmontProcessor.h"

#include <cmath>

namespace vrig
{
namespace
{
const float logHundred = std::log (100.0f);

// 0 at 1 cm, 1 at 100 cm.
float logDistance (float distanceCm) noexcept
{
    // The clamp keeps the logarithm defined and the result within 0 to 1. Each tenfold step takes
    // half the rail: 10 cm gives 0.5. mouseDrag holds the inverse, 100 to the power of t.
    return std::log (juce::jlimit (1.0f, 100.0f, distanceCm)) / logHundred;
}

// Radians from the horizontal. As y grows downwards, A sits above the middle line and B below it,
// so two mics at the same position stay apart except near the centre.
constexpr float micAngle[2] { -0.22f, 0.22f };
constexpr const char* micLetter[2] { "A", "B" };

juce::Colour micColour (int mic) { return mic == SpeakerView::micA ? Palette::teal : Palette::violet; }

// Takes a diameter, whereas strokeCircle below takes a radius.
void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

void strokeCircle (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness)
{
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), thickness);
}
} // namespace

SpeakerView::SpeakerView (RigmontProcessor& p) : processor (p), parameters (p.getParameterState())
{
    setComponentID ("SpeakerView");
    setTitle ("Cab / Mics");
    setTooltip ("Drag a mic across the speaker (centre = bright, edge = dark). Mouse wheel or the rail on the right "
                "sets the distance");
    // A click gives the view the keys, which then move the mic just touched.
    setWantsKeyboardFocus (true);

    // The order within a row is position, distance, source, type, and the indices in the loop
    // depend on it.
    const char* ids[2][4] { { "micAPos", "micADist", "micASource", "micAType" },
                            { "micBPos", "micBDist", "micBSource", "micBType" } };
    for (size_t m = 0; m < 2; ++m)
    {
        auto& mic = mics[m];
        // Parameter objects serve for gestures and value texts; the raw pointers give the current
        // plain values cheaply. All of them belong to the parameter state, so the processor must
        // outlive this view.
        mic.position = parameters.getParameter (ids[m][0]);
        mic.distance = parameters.getParameter (ids[m][1]);
        mic.positionValue = parameters.getRawParameterValue (ids[m][0]);
        mic.distanceValue = parameters.getRawParameterValue (ids[m][1]);
        mic.source = parameters.getRawParameterValue (ids[m][2]);
        mic.type = parameters.getRawParameterValue (ids[m][3]);
        jassert (mic.position != nullptr && mic.distance != nullptr && mic.source != nullptr && mic.type != nullptr);
    }
    cabOn = parameters.getRawParameterValue ("cabOn");
    cabModel = parameters.getRawParameterValue ("cabModel");
    micBOn = parameters.getRawParameterValue ("micBOn");
}

SpeakerView::~SpeakerView()
{
    // A view closed in the middle of a drag still ends the host's gesture.
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
}

//==============================================================================
SpeakerView::Geometry SpeakerView::getGeometry() const noexcept
{
    // Takes 8 pixels of margin all round, up to 20 for the header, 40 at the right for the rail
    // and 22 at the bottom for the info lines. A 300 x 240 view gives a rail at 258, 42 of 28 x
    // 176 and a speaker centred at 130, 119 with radius 85. The clamps keep the radius and the
    // rail's size from going negative in a view that is too small.
    const float w = (float) getWidth(), h = (float) getHeight();
    const float d = juce::jmax (0.0f, w - 16.0f);
    const float top = juce::jmin (juce::jmax (0.0f, h - 16.0f), 20.0f);
    const float railArea = juce::jmin (d, 40.0f);
    const float inner = h - 16.0f - top;

    Geometry g;
    g.rail = { d + 8.0f - railArea + 6.0f, top + 22.0f, juce::jmax (0.0f, railArea - 12.0f),
               juce::jmax (0.0f, inner - 28.0f) };
    const float b = inner - juce::jmin (inner, 22.0f);
    g.centre = { (d - railArea) / 2.0f + 8.0f, top + 8.0f + b / 2.0f };
    g.radius = juce::jmax (0.0f, juce::jmin (b, d - railArea) / 2.0f - 6.0f);
    return g;
}

juce::Point<float> SpeakerView::getMicPoint (int mic) const
{
    const auto g = getGeometry();
    // Position 0 to 100 covers nine tenths of the radius, plus 4 pixels: with a radius of 85,
    // position 50 lies 42.25 from the centre. mouseDrag undoes exactly this sum, so the two have
    // to change together.
    const float rho = juce::jlimit (0.0f, 100.0f, position (mic)) * 0.01f * 0.9f * g.radius + 4.0f;
    return g.centre + juce::Point<float> (rho * std::cos (micAngle[mic]), rho * std::sin (micAngle[mic]));
}

juce::Point<float> SpeakerView::getRailHandle (int mic) const
{
    const auto rail = getGeometry().rail;
    // A's handle hangs 7 pixels left of the rail's middle and B's 7 right. They are 9 wide, so
    // equal distances do not hide one behind the other.
    return { rail.getCentreX() + (mic == micB ? 7.0f : -7.0f),
             rail.getY() + logDistance (distance (mic)) * rail.getHeight() };
}

SpeakerView::Hit SpeakerView::micAt (juce::Point<float> p) const
{
    // B is tested first because it is painted last: where the two overlap, the click goes to the
    // one on top.
    for (int mic : { (int) micB, (int) micA })
    {
        if (mic == micB && ! isMicBOn())
            continue;
        // A mic playing an impulse file has neither a place nor a distance
        // of its own: nothing of it can be grabbed.
        if (usesImpulseFile (mic))
            continue;
        // Within one mic the marker on the cone wins over its rail handle. The reach is a little
        // more generous than the drawing, to make small targets easy to catch.
        if (p.getDistanceFrom (getMicPoint (mic)) <= 12.0f)
            return { mic, false };
        if (p.getDistanceFrom (getRailHandle (mic)) <= 10.0f)
            return { mic, true };
    }
    return {};
}

// With B switched off the keys fall back to A, but focusedMic keeps its value, so B has them again
// once it is switched on.
int SpeakerView::getFocusedMic() const noexcept { return focusedMic == micB && isMicBOn() ? micB : micA; }

// Switch parameters arrive as floats, hence the comparison with 0.5. A has no switch of its own
// and depends on the cabinet alone.
bool SpeakerView::isMicActive (int mic) const noexcept { return cabOn->load() > 0.5f && (mic == micA || isMicBOn()); }

bool SpeakerView::usesImpulseFile (int mic) const { return micPlaysImpulseFile (processor, mic); }

juce::String SpeakerView::getInfoText (int mic) const
{
    juce::String text = juce::String (micLetter[mic]) + "  ";
    // Being off comes before the impulse file, so a silent B does not show a file name.
    if (mic == micB && ! isMicBOn())
        return text + "off";
    if (usesImpulseFile (mic))
        return text + "IR: " + processor.getImpulseName (mic);

    const auto& m = mics[(size_t) mic];
    return text + micName ((int) m.type->load()) + "  " + m.position->getCurrentValueAsText() + "  "
        + m.distance->getCurrentValueAsText();
}

juce::String SpeakerView::getHeaderText() const
{
    return cabOn->load() > 0.5f ? juce::String (cabinetName ((int) cabModel->load())).toUpperCase()
                                : juce::String ("CAB OFF (DI)");
}

juce::Font SpeakerView::headerFont() { return boldFont (11.0f, 0.06f); }

juce::Rectangle<int> SpeakerView::getHeaderNameBox() const
{
    // Measured from the real width of the title: at 60.2 pixels the box starts at 10 + 61 + 12 =
    // 83 and ends 10 before the right edge. A view that is too narrow gives an empty box.
    const int left = 10 + (int) std::ceil (headerFont().getStringWidthFloat (headerTitle)) + 12;
    return { left, 3, juce::jmax (0, getWidth() - 10 - left), 18 };
}

juce::String SpeakerView::getAccessibleValueText() const
{
    // Describes the one mic the keys act on. For an impulse file the position is replaced by the
    // file's name.
    const int mic = getFocusedMic();
    const auto& m = mics[(size_t) mic];
    juce::String text = "Mic " + juce::String (micLetter[mic]) + ", ";
    if (usesImpulseFile (mic))
        text << "impulse file " << processor.getImpulseName (mic) << ", ";
    else
        text << "position " << m.position->getCurrentValueAsText() << ", ";
    text << "distance " << m.distance->getCurrentValueAsText();
    if (! isMicActive (mic))
        text << ", inactive";
    return text;
}

// Nearer mics look bigger: 18 pixels at 1 cm, 13 at 10 cm, 8 at 100 cm.
float SpeakerView::markerSize (float distanceCm) noexcept { return 18.0f - logDistance (distanceCm) * 10.0f; }

//==============================================================================
void SpeakerView::valueChangedByUser()
{
    // Called after every edit made in this view, and when Tab changes the mic, since the spoken
    // text changes then too. The handler can be null, for instance while the view is in no window.
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void SpeakerView::mouseMove (const juce::MouseEvent& e)
{
    const int mic = micAt (e.position).mic;
    // Repaints only when another mic comes under the pointer, not for each movement.
    if (mic != hoverMic)
    {
        hoverMic = mic;
        setMouseCursor (mic >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SpeakerView::mouseExit (const juce::MouseEvent&)
{
    // During a drag the pointer may leave the view without losing the highlight and the hand
    // cursor; mouseUp sorts out the hover afterwards.
    if (hoverMic >= 0 && dragMic < 0)
    {
        hoverMic = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void SpeakerView::mouseDown (const juce::MouseEvent& e)
{
    // A second button pressed mid-drag must not open a second gesture.
    if (gestureParameter != nullptr)
        return;

    const auto hit = micAt (e.position);
    // A click on empty space stores a negative mic and opens no gesture, so the drag that follows
    // does nothing.
    dragMic = hit.mic;
    dragOnRail = hit.onRail;
    if (dragMic < 0)
        return;

    focusedMic = dragMic;
    auto& mic = mics[(size_t) dragMic];
    // The choice between position and distance is made once and holds for the whole drag.
    // gestureParameter is set exactly while a gesture is open, and mouseUp or the destructor
    // closes it.
    gestureParameter = dragOnRail ? mic.distance : mic.position;
    gestureParameter->beginChangeGesture();
    repaint();
}

void SpeakerView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMic < 0 || gestureParameter == nullptr)
        return;

    const auto g = getGeometry();
    float value;
    if (dragOnRail)
    {
        // The fraction of the way down the rail, held at the ends when the pointer goes beyond
        // them. Halfway gives 100 to the power of 0.5, which is 10 cm.
        const float t = g.rail.getHeight() > 0.0f
            ? juce::jlimit (0.0f, 1.0f, (e.position.y - g.rail.getY()) / g.rail.getHeight())
            : 0.0f;
        value = std::pow (100.0f, t);
    }
    else
    {
        // Only the distance from the centre counts, so the mic keeps its fixed angle while the
        // pointer circles. With a radius of 85, a pointer 42.25 away gives 50, within 4 pixels
        // gives 0, and beyond 80.5 gives 100.
        const float r = e.position.getDistanceFrom (g.centre);
        value = g.radius > 0.0f ? juce::jlimit (0.0f, 100.0f, (r - 4.0f) / (0.9f * g.radius) * 100.0f) : 0.0f;
    }
    setPlainValue (*gestureParameter, value);
    valueChangedByUser();
}

void SpeakerView::mouseUp (const juce::MouseEvent& e)
{
    if (gestureParameter != nullptr)
        gestureParameter->endChangeGesture();
    // Both fields are cleared before mouseMove, which works out the hover for the place of
    // release, as no plain moves arrive during a drag.
    gestureParameter = nullptr;
    dragMic = -1;
    mouseMove (e);
    repaint();
}

void SpeakerView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A purely sideways scroll says nothing about nearer or farther.
    if (wheel.deltaY == 0.0f)
        return;

    // The wheel acts on the mic under the pointer and otherwise on A; B has to be pointed at. The
    // keyboard's choice of mic is left alone.
    const int hit = micAt (e.position).mic;
    const int mic = hit >= 0 ? hit : (int) micA;
    if (usesImpulseFile (mic))
        return;
    // Up the wheel moves the handle up the rail, towards "1cm".
    const float factor = wheel.deltaY > 0.0f ? 1.0f / wheelFactor : wheelFactor;
    // Multiplying instead of adding moves the handle by the same length wherever it stands,
    // because the rail is logarithmic. The clamp holds it between 1 and 100 cm.
    setPlainValueAsGesture (*mics[(size_t) mic].distance, juce::jlimit (1.0f, 100.0f, distance (mic) * factor));
    valueChangedByUser();
}

bool SpeakerView::keyPressed (const juce::KeyPress& key)
{
    const int mic = getFocusedMic();

    // Tab steps from A to B, Shift-Tab back; past either end focus moves on.
    if (key.getKeyCode() == juce::KeyPress::tabKey)
    {
        const bool back = key.getModifiers().isShiftDown();
        // Tab is used up only while there is another mic in that direction. With B off, both
        // directions leave the view at once.
        if ((! back && mic == micA && isMicBOn()) || (back && mic == micB))
        {
            focusedMic = back ? micA : micB;
            focusOutline.keyUsed();
            valueChangedByUser();
            return true;
        }
        return false;
    }

    auto step = keyStepFor (key);
    // Keys that mean nothing here are reported as unused, so that JUCE offers them to the parent
    // components, where shortcuts can be handled.
    if (step.kind == KeyStep::none)
        return false;
    focusOutline.keyUsed();
    repaint();
    // The key is swallowed although nothing moves, so that it does not act on something else
    // further up.
    if (usesImpulseFile (mic))
        return true;

    // Across the cone is left and right, so are Home (centre) and End (edge);
    // the distance is up and down, Page Up/Down, and Shift with Home or End.
    // Up moves the handle up the rail, towards "1cm": closer.
    const int code = key.getKeyCode();
    const bool upOrDown = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
        || code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey;
    // Shift sends just the jumps to either end over to the distance; Shift with the left or right
    // arrow still moves the position.
    const bool onDistance = upOrDown || (step.kind != KeyStep::byFraction && key.getModifiers().isShiftDown());
    if (upOrDown)
        step.direction = -step.direction;

    auto& parameter = onDistance ? *mics[(size_t) mic].distance : *mics[(size_t) mic].position;
    const auto target = keyStepTarget (parameter, step);
    // When the target equals the present value, no gesture is opened and nothing is announced, so
    // the host does not record an empty edit.
    if (target != (double) parameter.convertFrom0to1 (parameter.getValue()))
    {
        setPlainValueAsGesture (parameter, target);
        valueChangedByUser();
    }
    return true;
}

void SpeakerView::focusGained (FocusChangeType cause)
{
    // The cause is passed on so that the outline can tell focus gained by keyboard from focus
    // gained by a click.
    focusOutline.focusGained (cause);
    repaint();
}

void SpeakerView::focusLost (FocusChangeType) { repaint(); }

std::unique_ptr<juce::AccessibilityHandler> SpeakerView::createAccessibilityHandler()
{
    // The lambda captures this view, which is sound because JUCE keeps the handler inside the
    // component it describes.
    return std::make_unique<DisplayAccessibilityHandler> (
        *this, [this] { return getAccessibleValueText(); },
        "Left and right arrows move the mic between the centre and the edge of the cone, Home and End "
        "to either; the up arrow and Page Up move it closer, down and Page Down farther, Shift with Home or "
        "End to either end; Tab switches to the other mic");
}

//==============================================================================
void SpeakerView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // The backdrop goes through a cache, unlike the parts below, which follow the parameters and
    // are drawn anew on each paint.
    screen.draw (g, getLocalBounds(), 0, [&] (juce::Graphics& sg) { drawScreen (sg, bounds, 6.0f); });

    g.setFont (headerFont());
    g.setColour (Palette::orange);
    g.drawText (headerTitle, juce::Rectangle<int> (10, 3, 120, 18), juce::Justification::centredLeft, false);
    g.setColour (cabOn->load() > 0.5f ? Palette::teal : Palette::dimText);
    // Squeezed a little before it loses letters, should a smaller view need it.
    g.drawFittedText (getHeaderText(), getHeaderNameBox(), juce::Justification::centredRight, 1, 0.75f);

    const auto geometry = getGeometry();
    paintSpeaker (g, geometry);
    paintRail (g, geometry);
    for (int mic : { (int) micA, (int) micB })
        paintMic (g, mic);
}

void SpeakerView::paintSpeaker (juce::Graphics& g, const Geometry& geometry)
{
    const auto c = geometry.centre;
    const float r = geometry.radius;

    // Baffle with its grille cloth.
    const auto baffle = juce::Rectangle<float> (2.0f * r + 20.0f, 2.0f * r + 20.0f).withCentre (c);
    // The baffle reaches 10 pixels beyond the speaker on every side: a radius of 85 gives a square
    // of 190. The lines across it are 4 pixels apart.
    g.setColour (Palette::panel.darker (0.4f));
    g.fillRoundedRectangle (baffle, 6.0f);
    g.setColour (Palette::outline.withAlpha (0.5f));
    for (float y = baffle.getY() + 3.0f; y < baffle.getBottom(); y += 4.0f)
        g.fillRect (baffle.getX() + 2.0f, y, baffle.getWidth() - 4.0f, 1.0f);

    g.setColour (juce::Colour (0xff1b1d22));
    fillCircle (g, c, 2.0f * r);

    // The same nine tenths as in getMicPoint, so a mic at position 100 stands 4 pixels past the
    // cone's edge.
    const float cone = 0.9f * r;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c3038), c, juce::Colour (0xff111317),
                                             c + juce::Point<float> (cone, cone), true));
    fillCircle (g, c, 2.0f * cone);
    // The factors 1.8 and 0.5 come to 0.9, so the rings lie at 45, 60 and 75 percent of the cone:
    // about 34, 46 and 57 pixels for a radius of 85.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
    for (float f : { 0.45f, 0.6f, 0.75f })
        strokeCircle (g, c, f * 1.8f * r * 0.5f, 1.0f);

    const float v = 0.27f * r;
    // The gradient's centre is moved up and left of the disc's, which makes the middle look domed
    // and lit from that side.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff474c57), c - juce::Point<float> (0.4f * v, 0.4f * v),
                                             juce::Colour (0xff1c1f25), c + juce::Point<float> (v, v), true));
    fillCircle (g, c, 2.0f * v);
    g.setColour (Palette::outline);
    strokeCircle (g, c, v, 1.0f);
    strokeCircle (g, c, r, 1.0f);
}

void SpeakerView::paintRail (juce::Graphics& g, const Geometry& geometry)
{
    const auto rail = geometry.rail;
    g.setColour (Palette::greenBlack);
    g.fillRoundedRectangle (rail.withSizeKeepingCentre (3.0f, rail.getHeight()), 1.5f);

    g.setColour (Palette::dimText);
    // The marks use the same scale as the handles, so 3 and 30 cm fall at about 0.24 and 0.74 of
    // the height.
    for (float cm : { 1.0f, 3.0f, 10.0f, 30.0f, 100.0f })
        g.fillRect (rail.getCentreX() - 3.0f, rail.getY() + logDistance (cm) * rail.getHeight(), 6.0f, 1.0f);

    g.setFont (juce::Font (8.5f));
    // The captions stand outside the rail, above and below, and reach 6 pixels past it on each
    // side to have room for the text.
    g.drawText ("1cm", juce::Rectangle<float> (rail.getX() - 6.0f, rail.getY() - 13.0f, rail.getWidth() + 12.0f, 10.0f),
                juce::Justification::centred, false);
    g.drawText ("1m",
                juce::Rectangle<float> (rail.getX() - 6.0f, rail.getBottom() + 3.0f, rail.getWidth() + 12.0f, 10.0f),
                juce::Justification::centred, false);
}

void SpeakerView::paintMic (juce::Graphics& g, int mic)
{
    const bool active = isMicActive (mic);
    const auto base = micColour (mic);
    // An inactive mic is dimmed, not hidden, so its setting can still be seen.
    const auto colour = base.withMultipliedAlpha (active ? 1.0f : 0.3f);
    const bool highlighted = mic == hoverMic || mic == dragMic;
    const bool focused = focusOutline.shows (*this) && mic == getFocusedMic();
    const bool fromFile = usesImpulseFile (mic);

    if (! fromFile)
    {
        const auto point = getMicPoint (mic);
        const float s = markerSize (distance (mic));
        g.setColour (base.withAlpha (active ? 0.25f : 0.1f));
        fillCircle (g, point, s + 8.0f);
        g.setColour (highlighted ? colour.brighter (0.4f) : colour);
        fillCircle (g, point, s);
        g.setColour (Palette::background.withMultipliedAlpha (active ? 1.0f : 0.3f));
        g.setFont (boldFont (9.0f, 0.0f));
        g.drawText (micLetter[mic], juce::Rectangle<float> (s, s).withCentre (point), juce::Justification::centred,
                    false);
        if (focused)
            drawFocusRing (g, juce::Rectangle<float> (s + 10.0f, s + 10.0f).withCentre (point), (s + 10.0f) * 0.5f);
    }

    // A file's distance is the file's: the handle shows it, greyed out.
    const auto handle = getRailHandle (mic);
    g.setColour (fromFile ? colour.withMultipliedAlpha (inertAlpha) : colour);
    fillCircle (g, handle, 9.0f);
    // Without a marker on the cone the focus ring needs another place, so it goes round the rail
    // handle.
    if (focused && fromFile)
        drawFocusRing (g, juce::Rectangle<float> (15.0f, 15.0f).withCentre (handle), 7.5f);

    g.setFont (boldFont (10.0f, 0.0f));
    g.setColour (colour);
    // A's line starts 30 pixels above the bottom and B's 13 below it. The width stops at the
    // rail's area: in a view 300 wide the text ends at 252, just where that begins.
    g.drawText (getInfoText (mic), juce::Rectangle<int> (12, getHeight() - 30 + 13 * mic, getWidth() - 60, 13),
                juce::Justification::centredLeft, true);
}

void SpeakerView::paintOverChildren (juce::Graphics& g)
{
    // Drawn after any children, so the frame lies on top of everything in the view.
    bezel.draw (g, getLocalBounds(), 0,
                [this] (juce::Graphics& bg) { drawScreenBezel (bg, getLocalBounds().toFloat(), 6.0f); });
}

bool SpeakerView::repaintIfChanged()
{
    // The snapshot has to contain whatever the picture takes from parameters; a value left out
    // would not trigger a repaint when automation changes it. Hover and focus are missing because
    // their handlers repaint directly. Numbers are listed beside the info text, since a file's
    // text does not mention the distance its handle shows.
    juce::String state (getHeaderText());
    state << (isMicBOn() ? "|B" : "|-");
    for (int mic : { micA, micB })
        state << '|' << position (mic) << ',' << distance (mic) << ',' << getInfoText (mic);

    if (state == shownState)
        return false;
    shownState = state;
    repaint();
    return true;
}

} // namespace vrig
