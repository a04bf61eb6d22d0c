/*
 * Shows the tuner reading beside a description of the amp in use. On an editor tick tunerUpdate
 * passes the processor's input tap to the analysis, then joins the values the getters give into
 * strings and asks for a repaint when these differ from the last ones. Painting calls the same
 * getters, so the screen, the change test and the spoken text share one held reading. The
 * backdrop, scale marks and amp text go through a cached layer, with the moving parts drawn over
 * it. The static functions work from their arguments alone.
 */
#include "editor/TunerPanel.h"

#include "editor/AudioStatus.h"
#include "editor/DisplayAccessibility.h"
#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"
#include "engine/AmpModels.h"
#include "shell/RigmontProcessor.h"

#include <cmath>

namespace vrig
{
namespace
{
// The first two are the upper limits of the teal and yellow zones in noteColour. paintStatic
// writes its marks out as -50 to 50, so scaleCents and that loop have to change together, or the
// marks no longer span the bar evenly.
constexpr float inTuneCents = 3.0f, closeCents = 15.0f, scaleCents = 50.0f;

juce::String signedCents (float cents)
{
    // The sign is chosen after rounding, so -0.4 cents gives "+0" and not "-0"; negative numbers
    // bring their own minus.
    const int rounded = juce::roundToInt (cents);
    return (rounded >= 0 ? "+" : "") + juce::String (rounded);
}

} // namespace

TunerPanel::TunerPanel (RigmontProcessor& p) : processor (p)
{
    setComponentID ("TunerPanel");
    setTitle ("Tuner");
    setTooltip ("Chromatic tuner: play a single note; it listens to the input whatever the rig does");
    setWantsKeyboardFocus (true);
    // A click should not leave a focus ring behind; Tab still reaches the tuner.
    setMouseClickGrabsKeyboardFocus (false);
    // The pointer is kept so that getAmpModel needs only an atomic load. It is dereferenced there
    // without a check, so the "ampModel" parameter must exist.
    ampModelValue = p.getParameterState().getRawParameterValue ("ampModel");
    jassert (ampModelValue != nullptr);
}

TunerPanel::~TunerPanel() = default;

//==============================================================================
TunerPanel::Layout TunerPanel::layoutFor (int width, int height)
{
    // The margins are 12 pixels at each side and 8 at top and bottom. The rows and gaps add up to
    // 217 pixels, so a height of 233 or more fits them all; below that the last rows shrink first.
    const int w = juce::jmax (0, width - 24);
    int budget = juce::jmax (0, height - 16);
    int y = 8;
    // Each row takes what it wants of the height that is left, and moves down.
    const auto take = [&] (int wanted) {
        // The budget never goes below zero, so once it is spent the later rows come out with
        // height 0 at the same y. The rectangle uses y - got because y has already moved past the
        // row.
        const int got = juce::jmin (wanted, budget);
        budget -= got;
        y += got;
        return juce::Rectangle<int> (12, y - got, w, got);
    };

    Layout l;
    l.header = take (16);
    const auto row = take (58);
    const int nameWidth = juce::jmin (w, 120);
    l.noteName = row.withWidth (nameWidth);
    l.readout = row.withTrimmedLeft (nameWidth);

    // The bar sits 5 pixels inside its 22-pixel band, top and bottom.
    const auto band = take (22);
    // With a full band at y 82 the bar runs from 87 to 99, 12 pixels high. A band of 10 pixels or
    // less leaves a bar of no height, still inside the band.
    l.scale = { 12, band.getY() + juce::jmin (5, band.getHeight()), w, juce::jmax (0, band.getHeight() - 10) };

    // The divider is 10 pixels under the bar and the description 8 under it.
    take (5);
    // The line is placed without a take of its own: its one pixel comes out of the 8 taken next.
    // In a full layout it lies at y 109 and the description starts at 117.
    l.divider = { 12, y, w, juce::jmin (1, budget) };
    take (8);
    l.ampKind = take (16);
    l.ampName = take (28);
    l.ampReference = take (16);
    l.ampDescription = take (48);
    return l;
}

juce::Colour TunerPanel::noteColour (bool found, float cents)
{
    if (! found)
        return Palette::dimText.withAlpha ((juce::uint8) 102);
    const float off = std::abs (cents);
    // Both limits are exclusive and the sign is dropped: 2.9 cents flat is teal, exactly 3 is
    // yellow and exactly 15 is red.
    return off < inTuneCents ? Palette::teal : off < closeCents ? Palette::yellow : Palette::red;
}

juce::String TunerPanel::readoutText (bool found, float frequency, float cents)
{
    if (! found)
        return "play a single note";
    return juce::String (frequency, 1) + " Hz    " + signedCents (cents) + " ct";
}

float TunerPanel::needleX (juce::Rectangle<int> scale, float cents)
{
    const float half = (float) scale.getWidth() * 0.5f;
    // For a bar at x 12 and 200 wide, half is 100: 0 cents gives 112, +25 gives 162, and +70 is
    // held to +50 and gives 212.
    return (float) scale.getX() + half + juce::jlimit (-scaleCents, scaleCents, cents) / scaleCents * half;
}

//==============================================================================
juce::String TunerPanel::getNoteText() const
{
    return hasNote() ? juce::String (noteNameWithOctave (analysis.heldReading().nearest)) : juce::String ("--");
}

juce::String TunerPanel::getReadoutText() const
{
    // Without audio there is nothing to hear: no point asking for a note.
    if (const auto missing = missingAudioText (processor); missing.isNotEmpty() && ! hasNote())
        return missing.toLowerCase();
    // A held note keeps its frequency and cents on screen even when audio is missing, as the test
    // above lets the status text through only without a note.
    return readoutText (hasNote(), analysis.heldReading().frequency, analysis.displayedCents());
}

juce::Colour TunerPanel::getNoteColour() const { return noteColour (hasNote(), analysis.displayedCents()); }

juce::Rectangle<float> TunerPanel::getNeedleBounds() const
{
    if (! hasNote())
        return {};
    const auto scale = layoutFor (getWidth(), getHeight()).scale;
    // The 8 extra pixels of height put 4 above and 4 below the bar. readingArea allows for these
    // sizes, so a larger needle needs a larger area there.
    return juce::Rectangle<float> (5.0f, (float) scale.getHeight() + 8.0f)
        .withCentre ({ needleX (scale, analysis.displayedCents()), scale.toFloat().getCentreY() });
}

bool TunerPanel::showsOutputMuted() const { return processor.isTunerMuted(); }

int TunerPanel::getAmpModel() const { return juce::roundToInt (ampModelValue->load()); }

TunerPanel::AmpText TunerPanel::getAmpText() const
{
    const auto capture = processor.getCaptureInfo();
    const auto* source = processor.getParameterState().getRawParameterValue ("ampSource");
    // A capture is described only when one is loaded and the source switch is at 0.5 or above;
    // otherwise the text is the built-in model's.
    if (capture.path.isEmpty() || source == nullptr || source->load() < 0.5f)
    {
        const auto& model = ampModelInfo (getAmpModel());
        return { model.isBass ? "BASS AMP" : "GUITAR AMP", model.name,
                 juce::String ("Voiced after the ") + model.reference, model.description };
    }
    const auto& m = capture.metadata;
    const auto words = [] (const juce::String& s) { return s.replace ("_", " "); };
    AmpText text;
    text.kind = "CAPTURE" + (m.gearType.isNotEmpty() ? " - " + words (m.gearType).toUpperCase() : juce::String());
    text.name = m.name.isNotEmpty() ? m.name : capture.name;
    // The trim removes the joining space when the make or the model is empty, and leaves an empty
    // string when both are.
    const auto gear = (m.gearMake + " " + m.gearModel).trim();
    text.reference = gear.isNotEmpty() ? "Modelled on the " + gear : capture.description;
    juce::StringArray details;
    if (m.toneType.isNotEmpty())
        details.add ("Tone: " + words (m.toneType));
    if (m.modeledBy.isNotEmpty())
        details.add ("captured by " + m.modeledBy);
    // Without gear the capture's description already fills the reference line, so it is added here
    // only when gear has taken that place.
    if (gear.isNotEmpty())
        details.add (capture.description);
    text.description = details.joinIntoString (", ");
    return text;
}

juce::String TunerPanel::getAccessibleValueText() const
{
    if (! hasNote())
        return missingAudioText (processor).isNotEmpty() ? getReadoutText() : juce::String ("no note");
    const int cents = juce::roundToInt (analysis.displayedCents());
    // The singular follows the rounded number: -0.6 is read as "-1 cent", and 0.3 as "+0 cents".
    return getNoteText() + ", " + signedCents (analysis.displayedCents())
        + (std::abs (cents) == 1 ? " cent" : " cents");
}

//==============================================================================
bool TunerPanel::tunerUpdate()
{
    analysis.tunerUpdate (processor.getInputTap(), processor.getPublishedSampleRate());

    // Only what the screen shows counts: a silent input costs no repaints.
    juce::String state;
    // The needle counts in tenths of a pixel. On a bar 200 wide a cent is 2 pixels, so a drift of
    // about 0.05 cents is enough to change the string.
    state << (showsOutputMuted() ? "M|" : "-|") << getNoteText() << '|' << getReadoutText() << '|'
          << (int) getNoteColour().getARGB() << '|' << juce::roundToInt (getNeedleBounds().getX() * 10.0f);
    const auto amp = getAmpText();
    const auto ampState = amp.kind + "|" + amp.name + "|" + amp.reference + "|" + amp.description;
    // Both strings start empty, so the first tick always gets past this test and repaints the
    // whole panel.
    if (state == shownState && ampState == shownAmp)
        return false;
    shownState = state;
    // While a note plays only the rows above the divider move; the amp
    // description under it changes with the model, the source and the
    // capture loaded, stepped to or cleared.
    if (ampState != shownAmp)
    {
        shownAmp = ampState;
        repaint();
    }
    else
    {
        repaint (readingArea());
    }

    notifyValueIfChanged (*this, getAccessibleValueText(), announced);
    return true;
}

// Has to cover whatever paint draws from the reading or the mute state; anything outside it would
// keep its old pixels while only the note changes.
juce::Rectangle<int> TunerPanel::readingArea() const
{
    // The needle stands 4 pixels over the bar's ends and can sit half its
    // width past the scale's; the zero mark reaches 3 pixels out.
    const auto l = layoutFor (getWidth(), getHeight());
    return l.header.getUnion (l.noteName)
        .getUnion (l.readout)
        .getUnion (l.scale.expanded (3, 5))
        .getIntersection (getLocalBounds());
}

juce::String TunerPanel::getAmpDescription() const
{
    const juce::String muted = showsOutputMuted() ? "Output muted. " : "";
    const auto amp = getAmpText();
    // Relies on getAmpText starting the kind with "CAPTURE" for captures alone; the built-in kinds
    // are "BASS AMP" and "GUITAR AMP".
    if (amp.kind.startsWith ("CAPTURE"))
        return muted + "Capture " + amp.name + ", " + amp.reference;
    const auto& model = ampModelInfo (getAmpModel());
    return muted + (model.isBass ? "Bass amp " : "Guitar amp ") + model.name + ", voiced after the " + model.reference;
}

std::unique_ptr<juce::AccessibilityHandler> TunerPanel::createAccessibilityHandler()
{
    return makeReadoutAccessibility (
        *this, [this] { return getAccessibleValueText(); }, [this] { return getAmpDescription(); });
}

// The focus ring is drawn only while the panel has the keyboard focus, so gaining or losing it
// needs a repaint that tunerUpdate would not ask for.
void TunerPanel::focusGained (FocusChangeType) { repaint(); }

void TunerPanel::focusLost (FocusChangeType) { repaint(); }

//==============================================================================
void TunerPanel::paint (juce::Graphics& g)
{
    const auto layout = layoutFor (getWidth(), getHeight());
    const auto amp = getAmpText();
    // Hashes the four strings paintStatic writes, so that a change of amp text changes the key
    // given to the cached layer.
    const int key = (amp.kind + amp.name + amp.reference + amp.description).hashCode();
    screen.draw (g, getLocalBounds(), key, [&] (juce::Graphics& sg) { paintStatic (sg, layout); });

    g.setFont (boldFont (11.0f, 0.06f));
    g.setColour (Palette::orange);
    g.drawText ("TUNER", layout.header, juce::Justification::centredLeft, false);
    if (showsOutputMuted())
    {
        g.setColour (Palette::red);
        g.drawText ("OUTPUT MUTED", layout.header, juce::Justification::centredRight, false);
    }

    const auto colour = getNoteColour();
    g.setColour (colour);
    g.setFont (boldFont (46.0f, 0.0f));
    g.drawText (getNoteText(), layout.noteName, juce::Justification::centredLeft, false);
    g.setColour (Palette::cream);
    g.setFont (juce::Font (12.0f));
    g.drawText (getReadoutText(), layout.readout, juce::Justification::centredLeft, true);

    if (const auto needle = getNeedleBounds(); ! needle.isEmpty())
    {
        g.setColour (colour);
        g.fillRoundedRectangle (needle, 2.0f);
    }
}

// Everything that changes only with the size or the amp model.
void TunerPanel::paintStatic (juce::Graphics& g, const Layout& layout)
{
    drawScreen (g, getLocalBounds().toFloat(), 6.0f);

    const auto scale = layout.scale.toFloat();
    g.setColour (Palette::well);
    g.fillRoundedRectangle (scale, 4.0f);
    for (int cents = -50; cents <= 50; cents += 10)
    {
        // The marks go through needleX as well, so the needle's centre meets a mark exactly at its
        // value.
        const float x = needleX (layout.scale, (float) cents);
        // On a 12-pixel bar the zero mark is 18 pixels tall, standing out at both edges, and the
        // others are 8, ending 2 pixels inside.
        const float reach = cents == 0 ? 3.0f : -2.0f;
        g.setColour (cents == 0 ? Palette::teal : Palette::outline);
        g.fillRect (juce::Rectangle<float> (x - 0.5f, scale.getY() - reach, 1.0f,
                                            juce::jmax (0.0f, scale.getHeight() + 2.0f * reach)));
    }

    g.setColour (Palette::outline);
    g.fillRect (layout.divider);

    const auto amp = getAmpText();
    g.setFont (boldFont (11.0f, 0.0f));
    g.setColour (Palette::dimText);
    g.drawText (amp.kind, layout.ampKind, juce::Justification::centredLeft, true);
    g.setFont (boldFont (22.0f, 0.0f));
    g.setColour (Palette::amber);
    g.drawText (amp.name.toUpperCase(), layout.ampName, juce::Justification::centredLeft, true);
    g.setFont (juce::Font (11.0f));
    g.setColour (Palette::cream);
    g.drawText (amp.reference, layout.ampReference, juce::Justification::centredLeft, true);
    g.setColour (Palette::dimText);
    g.drawFittedText (amp.description, layout.ampDescription, juce::Justification::topLeft, 3);
}

void TunerPanel::paintOverChildren (juce::Graphics& g)
{
    // The key stays 0 because the bezel depends on the panel's size alone. The ring comes after it
    // so that the bezel does not cover it.
    bezel.draw (g, getLocalBounds(), 0,
                [this] (juce::Graphics& bg) { drawScreenBezel (bg, getLocalBounds().toFloat(), 6.0f); });
    if (hasKeyboardFocus (false))
        drawFocusRing (g, getLocalBounds().toFloat().reduced (1.0f), 6.0f);
}

} // namespace vrig
