/*
 * Draws the amp, cabinet and post-EQ responses over a live spectrum of the output, and lets the
 * player edit the post-EQ bands by mouse, wheel and keys. On a tick, updateSpectrum pulls audio
 * into a ring, transforms and smooths it, then repaints just the strips that moved, or the whole
 * display when a parameter, the sample rate or the cabinet curve changed. Painting first copies
 * the parameters into settings and redesigns the curves, because the cache key and the drawing
 * both read the result. Edits are written to the host's parameters inside gestures and read back
 * from there, so no band value is stored here.
 */
#include "editor/ResponseDisplay.h"

#include "editor/DisplayAccessibility.h"
#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"
#include "editor/ParameterLookup.h"
#include "shell/RigmontProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrig
{
namespace
{
// The frequency axis runs from 20 Hz to 20 kHz, a ratio of 1000, so dividing by this log turns a
// frequency into a 0 to 1 position.
const double logThousand = std::log (1000.0);

// The spoken names and the drawn labels share the band index, as does bands: entry 0 belongs to
// the eq1 parameters and entry 4 to eq5.
constexpr const char* bandNames[ResponseDisplay::numBands] { "LOW", "L-MID", "MID", "H-MID", "HIGH" };
constexpr const char* nodeLabels[ResponseDisplay::numBands] { "L", "LM", "M", "HM", "H" };

// The plot spans +18 dB at the top to -24 dB at the bottom.
constexpr double topDb = 18.0, rangeDb = 42.0;
// Smaller than the plot's own limits of +18 and -24 dB, so a node at full boost or cut still lies
// inside the plot and can be grabbed.
constexpr float maxNodeGainDb = 15.0f;
// In pixels, and larger than a drawn node (6.5 or 8), so that a click just beside the circle still
// takes it.
constexpr float hitRadius = 10.0f;

// Keyboard steps: a semitone of frequency and half a dB of gain; Shift
// makes them an octave and 3 dB.
const double semitone = std::pow (2.0, 1.0 / 12.0);

// Two decimals without a trailing zero: 1.0, 0.7, 0.65.
juce::String shortDecimal (double x)
{
    auto text = juce::String (x, 2);
    return text.endsWithChar ('0') ? text.dropLastCharacters (1) : text;
}
} // namespace

// fftData is twice the transform's size because JUCE's frequency-only transform works in place and
// needs that room. The spectrum starts at -100 dB, below the -90 dB floor of the plot, so nothing
// shows before audio arrives. seenParameters takes its length from the raw parameter list here and
// is indexed alongside it later, so that list must not grow afterwards.
ResponseDisplay::ResponseDisplay (RigmontProcessor& p)
    : processor (p),
      parameters (p.getParameterState()),
      fft (std::make_unique<juce::dsp::FFT> (fftOrder)),
      ring ((size_t) fftSize, 0.0f),
      window ((size_t) fftSize),
      fftData ((size_t) fftSize * 2, 0.0f),
      spectrum ((size_t) numBins, -100.0f),
      seenParameters (p.getRawParameters().size(), 0.0f)
{
    setComponentID ("ResponseDisplay");
    setTitle ("Tone / Spectrum");
    setTooltip ("Yellow: amp tone stack + graphic EQ. Teal: cabinet and mics. Orange: post EQ (drag the nodes, "
                "wheel = Q, double-click = reset)");
    setDescription ("Post EQ nodes: Tab selects a band, arrows move it, Page Up and Page Down change its Q");
    // A click gives the display the keys, which then move the node just
    // clicked (FocusOutline keeps the click from leaving a ring).
    setWantsKeyboardFocus (true);

    // A Hann window: 0 at both ends and 1 in the middle, which keeps the cut edges of the block
    // from smearing over the spectrum. Dividing by fftSize - 1 makes the last sample reach 0 as
    // the first does.
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = 0.5f - 0.5f * (float) std::cos (juce::MathConstants<double>::twoPi * (double) i / (fftSize - 1));

    // The IDs count from 1 while the bands count from 0: band 0 takes eq1Freq, eq1Gain and eq1Q.
    // The pointers are used without a test from here on, so renaming one of these parameters must
    // be followed here.
    for (int k = 0; k < numBands; ++k)
    {
        const auto prefix = "eq" + juce::String (k + 1);
        auto& band = bands[(size_t) k];
        band.frequency = parameters.getParameter (prefix + "Freq");
        band.gain = parameters.getParameter (prefix + "Gain");
        band.q = parameters.getParameter (prefix + "Q");
        jassert (band.frequency != nullptr && band.gain != nullptr && band.q != nullptr);
    }
    eqOn = parameters.getParameter ("eqOn");
    jassert (eqOn != nullptr);

    // A line point in a JUCE path takes three floats, a marker and two coordinates. 400 points at
    // one for every two pixels cover a plot of about 800 pixels without allocating while painting;
    // a wider one just makes the paths grow.
    for (auto* path : { &spectrumPath, &ampPath, &cabinetPath, &postEqPath, &postEqArea })
        path->preallocateSpace (3 * 400);
}

ResponseDisplay::~ResponseDisplay()
{
    // A display closed in the middle of a drag still ends the host's gestures.
    endGestures();
}

// Clamps the band and tells the screen reader, but neither repaints nor calls onBandSelected: a
// caller that wants those does them itself, as the Tab handling does.
void ResponseDisplay::setSelectedBand (int band)
{
    selectedBand = juce::jlimit (0, numBands - 1, band);
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

//==============================================================================
bool ResponseDisplay::updateSpectrum()
{
    // A spectrum whose bins all moved less than 0.01 dB is at rest, within a
    // tenth of a dB of where it settles (a pixel is about 0.4 dB): without
    // new audio it is left as it is.
    const bool newAudio = readTap() > 0;
    // analyse returns the largest step a bin took. A falling bin moves 0.12 of its distance, so a
    // step of 0.01 dB means it was 0.01 / 0.12, about 0.08 dB, from its goal. While the spectrum
    // is still settling it is analysed again even without new audio, so the bars go on falling
    // after the sound stops.
    if (newAudio || ! spectrumAtRest)
        spectrumAtRest = analyse() <= 0.01f;
    bool changed = false;
    if (processor.getResponseVersion() != cabVersion)
    {
        copyCabinetCurve();
        changed = true;
    }
    // parametersChanged stands first because it also records the values it saw. Behind a true
    // `changed` it would be skipped, and the same edit would cause a second full repaint on the
    // next tick.
    changed = parametersChanged() || changed;
    if (changed)
    {
        repaint();
        // A full repaint shows the new spectrum too, so its outline becomes the one the next tick
        // compares with.
        rememberSpectrumTops();
    }
    else if (! spectrumAtRest)
    {
        repaintMovedSpectrum();
    }
    // Tells the caller whether anything was repainted or is still moving; false means the display
    // is at rest.
    return changed || ! spectrumAtRest;
}

// The spectrum has its own scale, 0 dB at the top and -90 dB at the bottom, apart from the +18 to
// -24 dB of the curves. In a plot 400 pixels wide, column 200 is 20 x 1000^0.5, about 632 Hz, and
// a level of -45 dB lies at half height. The plot must not be empty, as its width divides.
float ResponseDisplay::spectrumTopAt (int column, juce::Rectangle<float> plot) const noexcept
{
    const double f = 20.0 * std::pow (1000.0, column / (double) plot.getWidth());
    return plot.getBottom() - (spectrumLevelAt (f) + 90.0f) / 90.0f * plot.getHeight();
}

// Entry c belongs to pixel 2c from the plot's left edge, the same columns traceSpectrum draws, so
// a change found here is a change in the drawn outline. An empty plot gives an empty list.
void ResponseDisplay::spectrumTopsInto (std::vector<float>& tops) const
{
    const auto plot = getPlotArea();
    tops.clear();
    if (! plot.isEmpty())
        for (int column = 0; column <= (int) plot.getWidth(); column += 2)
            tops.push_back (spectrumTopAt (column, plot));
}

void ResponseDisplay::rememberSpectrumTops() { spectrumTopsInto (spectrumTops); }

// Compares the outline last scheduled for drawing with the present one and repaints just the
// strips between them. With fewer than two columns there is no strip and nothing is repainted.
void ResponseDisplay::repaintMovedSpectrum()
{
    const auto plot = getPlotArea();
    spectrumTopsInto (newTops);
    const size_t columns = newTops.size();
    if (spectrumTops.size() != columns)
    {
        // A new size: the whole plot.
        repaint (plot.toNearestIntEdges());
        spectrumTops.swap (newTops);
        return;
    }

    // Each group of columns moved in the band between its old and new
    // outline, and a pixel or two more for the edge smoothing; the bands of
    // neighbouring groups meet without overlapping. Everything on screen
    // outside the bands already shows the new spectrum, however ticks and
    // paints fall.
    constexpr size_t groupColumns = 4; // 8 pixels of plot
    movedBands.clear();
    // Groups share their border column because the line between two columns belongs to both sides.
    // With 10 columns the groups are 0 to 4, 4 to 8 and 8 to 9, covering pixels 0 to 8, 8 to 16
    // and 16 to 18.
    for (size_t first = 0; first + 1 < columns; first += groupColumns)
    {
        const size_t last = std::min (first + groupColumns, columns - 1); // shared with the next group
        // Starts inverted, top at the bottom edge and bottom at the top edge, so the first column
        // compared sets both. Smaller y is higher on screen.
        float top = plot.getBottom(), bottom = plot.getY();
        bool moved = false;
        for (size_t c = first; c <= last; ++c)
        {
            moved = moved || newTops[c] != spectrumTops[c];
            top = std::min ({ top, newTops[c], spectrumTops[c] });
            bottom = std::max ({ bottom, newTops[c], spectrumTops[c] });
        }
        if (moved)
            movedBands.push_back (juce::Rectangle<int>::leftTopRightBottom (
                (int) plot.getX() + 2 * (int) first, (int) std::floor (top) - 2, (int) plot.getX() + 2 * (int) last,
                (int) std::ceil (bottom) + 2));
    }
    // Swapping instead of copying keeps both vectors' storage, so a steady size allocates nothing
    // from tick to tick.
    spectrumTops.swap (newTops);

    // A software renderer works through every rectangle of a repaint region
    // at every drawing step, and that costs more than the pixels: the bands
    // are joined, the pair that adds the least area first, down to a few.
    const auto area = [] (const juce::Rectangle<int>& r) { return (juce::int64) r.getWidth() * r.getHeight(); };
    // Bands stay ordered from left to right, so only neighbours need comparing. Two 8 x 10 bands
    // side by side at the same height join at no cost; with one 20 pixels lower the union is 16 x
    // 30, which adds 480 - 160 = 320 pixels. maxRepaintBands must be at least 1, since a single
    // band has no neighbour to join.
    while (movedBands.size() > maxRepaintBands)
    {
        size_t best = 0;
        juce::int64 leastAdded = std::numeric_limits<juce::int64>::max();
        for (size_t i = 0; i + 1 < movedBands.size(); ++i)
        {
            const auto added =
                area (movedBands[i].getUnion (movedBands[i + 1])) - area (movedBands[i]) - area (movedBands[i + 1]);
            if (added < leastAdded)
            {
                leastAdded = added;
                best = i;
            }
        }
        movedBands[best] = movedBands[best].getUnion (movedBands[best + 1]);
        movedBands.erase (movedBands.begin() + (long) best + 1);
    }
    // The two pixels added above and below can reach past the plot, where the spectrum never
    // draws.
    for (const auto& band : movedBands)
        repaint (band.getIntersection (plot.toNearestIntEdges()));
}

// The loop runs to the end even after a difference is found, so all the values are recorded and
// one burst of edits counts as one change. The sample rate is watched as well because the curves
// are designed for it.
bool ResponseDisplay::parametersChanged()
{
    bool changed = false;
    const auto& raw = processor.getRawParameters();
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const float value = raw[i]->load();
        changed = changed || value != seenParameters[i];
        seenParameters[i] = value;
    }
    const double sampleRate = processor.getPublishedSampleRate();
    changed = changed || sampleRate != seenSampleRate;
    seenSampleRate = sampleRate;
    return changed;
}

int ResponseDisplay::readTap()
{
    auto& tap = processor.getOutputTap();
    int total = 0;
    for (;;)
    {
        // A read stops at the ring's end so that it stays one contiguous piece; the next pass goes
        // on from the start. Getting less than was asked for means the tap has run dry, which ends
        // the loop.
        const int wanted = juce::jmin (2048, fftSize - writeIndex);
        const int got = tap.pull (ring.data() + writeIndex, wanted);
        writeIndex = (writeIndex + got) % fftSize;
        total += got;
        if (got < wanted)
            return total;
    }
}

// Moves each bin towards its new level and returns the largest movement in dB, which
// updateSpectrum uses to decide whether the spectrum has come to rest.
float ResponseDisplay::analyse()
{
    // Oldest sample first: the ring's write index points at it.
    for (int i = 0; i < fftSize; ++i)
        fftData[(size_t) i] = ring[(size_t) ((writeIndex + i) % fftSize)] * window[(size_t) i];
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    // The result replaces the samples in fftData, which is why the block is rebuilt from the ring
    // each time. The flag asks for the non-negative frequencies alone.
    fft->performFrequencyOnlyForwardTransform (fftData.data(), true);

    float largestStep = 0.0f;
    for (size_t i = 0; i < spectrum.size(); ++i)
    {
        const float magnitude = fftData[i];
        // A magnitude of 1024 reads as 0 dB and 102.4 as -20 dB. Zero is caught first because its
        // logarithm is minus infinity, which would stay in the smoothed value for good.
        const float level = magnitude > 0.0f ? juce::jmax (-120.0f, 20.0f * std::log10 (magnitude / 1024.0f)) : -120.0f;
        auto& s = spectrum[i];
        // Rises quickly and falls slowly, so short peaks stay readable. A bin at -60 dB goes to
        // -50 when the new level is -40, but only to -62.4 when it is -80.
        const float step = (level - s) * (level > s ? 0.5f : 0.12f);
        s += step;
        largestStep = juce::jmax (largestStep, std::fabs (step));
    }
    return largestStep;
}

void ResponseDisplay::copyCabinetCurve()
{
    // The version is read first: a curve published in between is copied again next tick.
    const int version = processor.getResponseVersion();
    cabCurve = processor.getCabResponse();
    centreOnMidBand (cabCurve);
    cabVersion = version;
}

//==============================================================================
juce::Rectangle<float> ResponseDisplay::getPlotArea() const noexcept
{
    // The margins hold the title and legend above, the dB figures at the left and the frequencies
    // below: a display of 436 x 240 leaves a plot of 400 x 200 at (30, 22). Each margin is cut to
    // the space that is left, so a tiny display gives a width or height of 0, never a negative
    // one, and callers test isEmpty before dividing.
    const int w = getWidth(), h = getHeight();
    const int top = juce::jmin (h, 22), left = juce::jmin (w, 30);
    const int width = w - left - juce::jmin (w - left, 6);
    const int height = h - top - juce::jmin (h - top, 18);
    return { (float) left, (float) top, (float) width, (float) height };
}

// 20 Hz falls on the left edge, 632 Hz in the middle and 20 kHz on the right edge. The frequency
// must be above 0; one outside the range lands outside the plot and is not clamped.
float ResponseDisplay::xForFrequency (double frequency) const noexcept
{
    const auto plot = getPlotArea();
    return plot.getX() + (float) (std::log (frequency / 20.0) / logThousand) * plot.getWidth();
}

// In a plot 210 pixels high a dB takes 5 pixels, so 0 dB lies 90 pixels below the top. Values
// beyond the scale are not clamped; the curves rely on the plot's clip region instead.
float ResponseDisplay::yForDb (double db) const noexcept
{
    const auto plot = getPlotArea();
    return plot.getY() - (float) ((db - topDb) / rangeDb) * plot.getHeight();
}

// A node stands at its own band's gain, not on the summed curve, so where bands overlap it can lie
// off the line.
juce::Point<float> ResponseDisplay::getNodePosition (int band) const
{
    const auto& b = bands[(size_t) band];
    return { xForFrequency (plainValue (*b.frequency)), yForDb (plainValue (*b.gain)) };
}

// Where nodes overlap, the lowest band within reach is taken, not the nearest. -1 means no node.
int ResponseDisplay::nodeAt (juce::Point<float> position) const
{
    for (int k = 0; k < numBands; ++k)
        if (position.getDistanceFrom (getNodePosition (k)) <= hitRadius)
            return k;
    return -1;
}

// getValue gives the host's 0 to 1 position, which the parameter's range turns into Hz, dB or Q.
double ResponseDisplay::plainValue (const juce::RangedAudioParameter& parameter) const
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

bool ResponseDisplay::isOn (const char* id) const
{
    const auto* value = parameters.getRawParameterValue (id);
    return value != nullptr && value->load() > 0.5f;
}

// Has to run before overlayKey or paintCurves, which read settings and curves as they were left
// here.
void ResponseDisplay::refreshCurves()
{
    snapshotSettings (processor.getRawParameters().data(), settings);
    curves.update (settings, processor.getPublishedSampleRate());
}

double ResponseDisplay::ampCurveDb (double frequency)
{
    refreshCurves();
    return curves.ampDb (frequency);
}

double ResponseDisplay::cabinetCurveDb (double frequency)
{
    refreshCurves();
    return curves.cabinetDb (frequency, cabCurve);
}

double ResponseDisplay::postEqCurveDb (double frequency)
{
    refreshCurves();
    return curves.postEqDb (frequency);
}

float ResponseDisplay::spectrumLevelAt (double frequency) const noexcept
{
    const double rate = curveSampleRate (processor.getPublishedSampleRate());
    // Two bins are read, b and b + 1, so b stops one short of the last. It starts at 1 to keep the
    // constant offset in bin 0 out of the picture.
    const int b = juce::jlimit (1, numBins - 2, (int) std::floor (frequency / rate * fftSize));
    // The louder of two neighbours is taken, so a tone between them does not dip. The tilt of 4.5
    // dB an octave turns about 1 kHz: 2 kHz is raised by 4.5 dB, 500 Hz lowered by as much and 20
    // Hz lowered by about 25 dB. Material that falls off towards the treble then looks roughly
    // level.
    const float level =
        juce::jmax (spectrum[(size_t) b], spectrum[(size_t) b + 1]) + 4.5f * (float) std::log2 (frequency / 1000.0);
    return juce::jlimit (-90.0f, 0.0f, level);
}

juce::String ResponseDisplay::getAccessibleValueText() const
{
    const auto& band = bands[(size_t) selectedBand];
    // The outer two bands are announced with a slope rather than a Q, though the value comes from
    // the same kind of parameter.
    const bool shelf = selectedBand == 0 || selectedBand == numBands - 1;
    juce::String text ("Post EQ band ");
    text << bandNames[selectedBand] << ": " << band.frequency->getCurrentValueAsText() << ", "
         << band.gain->getCurrentValueAsText() << ", " << (shelf ? "slope " : "Q ")
         << shortDecimal (plainValue (*band.q));
    if (! isOn ("eqOn"))
        text << ", post EQ off";
    return text;
}

//==============================================================================
void ResponseDisplay::valueChangedByUser()
{
    // Repaints at once, so a dragged node follows the pointer without waiting for the next tick to
    // notice the parameter.
    repaint();
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void ResponseDisplay::switchEqOnIfOff()
{
    // Moving a node of a switched-off EQ would change nothing that is heard.
    if (! isOn ("eqOn"))
        setPlainValueAsGesture (*eqOn, 1.0);
}

// Harmless to call twice, since the flag lets one begin be matched by one end. It finds the
// parameters through dragNode, so it must run before dragNode is reset.
void ResponseDisplay::endGestures()
{
    if (! gesturesOpen)
        return;
    const auto& band = bands[(size_t) dragNode];
    band.frequency->endChangeGesture();
    band.gain->endChangeGesture();
    gesturesOpen = false;
}

void ResponseDisplay::mouseMove (const juce::MouseEvent& e)
{
    const int node = nodeAt (e.position);
    if (node != hoverNode)
    {
        hoverNode = node;
        setMouseCursor (node >= 0 ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void ResponseDisplay::mouseExit (const juce::MouseEvent&)
{
    // A drag may leave the display and go on; the highlight and the hand cursor then stay until
    // the button is released.
    if (hoverNode >= 0 && dragNode < 0)
    {
        hoverNode = -1;
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void ResponseDisplay::mouseDown (const juce::MouseEvent& e)
{
    // A second button pressed mid-drag must not open a second pair of gestures.
    if (gesturesOpen)
        return;

    dragNode = nodeAt (e.position);
    if (dragNode < 0)
        return;

    selectedBand = dragNode;
    if (onBandSelected != nullptr)
        onBandSelected (dragNode);
    // Frequency and gain are both opened for the whole drag, so the host can take it as one edit
    // of each. Opening them on the press also means a click without movement begins and ends a
    // gesture.
    const auto& band = bands[(size_t) dragNode];
    band.frequency->beginChangeGesture();
    band.gain->beginChangeGesture();
    gesturesOpen = true;
    switchEqOnIfOff();
    valueChangedByUser();
}

void ResponseDisplay::mouseDrag (const juce::MouseEvent& e)
{
    const auto plot = getPlotArea();
    if (! gesturesOpen || plot.isEmpty())
        return;

    // The pointer is held to the plot, so a drag beyond an edge keeps the node at that edge.
    const float t = juce::jlimit (0.0f, 1.0f, (e.position.x - plot.getX()) / plot.getWidth());
    const float y = juce::jlimit (plot.getY(), plot.getBottom(), e.position.y);
    // The inverse of xForFrequency, and the gain below is the inverse of yForDb. In a plot 210
    // pixels high, 30 pixels from the top gives 18 - 30 x 42 / 210 = 12 dB; the very top would
    // give 18 and is held to 15.
    const double frequency = 20.0 * std::pow (1000.0, (double) t);
    const double gain = juce::jlimit ((double) -maxNodeGainDb, (double) maxNodeGainDb,
                                      topDb - (y - plot.getY()) * rangeDb / plot.getHeight());
    const auto& band = bands[(size_t) dragNode];
    // The parameter's range stops the frequency at the band's own limits.
    setPlainValue (*band.frequency, frequency);
    setPlainValue (*band.gain, gain);
    valueChangedByUser();
}

void ResponseDisplay::mouseUp (const juce::MouseEvent& e)
{
    endGestures();
    dragNode = -1;
    // Hover was not followed during the drag, so it is looked up again for the place where the
    // button was released.
    mouseMove (e);
    repaint();
}

void ResponseDisplay::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int node = nodeAt (e.position);
    if (node < 0)
        return;
    auto& gain = *bands[(size_t) node].gain;
    // Resets the gain alone; the band keeps its frequency and Q.
    setPlainValueAsGesture (gain, defaultPlainValue (gain));
    valueChangedByUser();
}

void ResponseDisplay::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A purely sideways scroll says nothing about narrower or wider.
    if (wheel.deltaY == 0.0f)
        return;
    const int node = nodeAt (e.position);
    // Over a node the wheel turns that band, elsewhere the selected one, and the selection stays
    // as it was. Only the direction counts, so a fast and a slow scroll event both make one step.
    changeQ (node >= 0 ? node : selectedBand, wheel.deltaY > 0.0f ? wheelStep : -wheelStep);
}

void ResponseDisplay::changeQ (int band, float normalisedStep)
{
    auto& q = *bands[(size_t) band].q;
    // The step is taken on the host's 0 to 1 scale, so it follows whatever curve the Q's range has
    // and stops at its ends. The result is turned back because the setter takes a plain value.
    const float target = juce::jlimit (0.0f, 1.0f, q.getValue() + normalisedStep);
    setPlainValueAsGesture (q, q.convertFrom0to1 (target));
    valueChangedByUser();
}

// A step of 0 leaves that axis alone, without an empty gesture. Frequency steps multiply: from
// 1000 Hz one step gives about 1059 Hz and twelve give 2000 Hz. Gain steps add and stop at the
// limit, so 14 dB plus 3 becomes 15.
void ResponseDisplay::moveNodeByKey (int band, int frequencySteps, float gainStep)
{
    switchEqOnIfOff();
    const auto& b = bands[(size_t) band];
    if (frequencySteps != 0)
        setPlainValueAsGesture (*b.frequency, plainValue (*b.frequency) * std::pow (semitone, frequencySteps));
    if (gainStep != 0.0f)
        setPlainValueAsGesture (*b.gain,
                                juce::jlimit (-maxNodeGainDb, maxNodeGainDb, (float) plainValue (*b.gain) + gainStep));
    valueChangedByUser();
}

bool ResponseDisplay::keyPressed (const juce::KeyPress& key)
{
    // Keys held with Ctrl, Alt or Cmd belong to other commands.
    const auto mods = key.getModifiers();
    // The modifiers are tested first so that a shortcut never reaches handleKey, which acts as it
    // decides. Returning false passes the key on to the parent.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown() || ! handleKey (key))
        return false;
    // The player is on the keys now: show where they act.
    focusOutline.keyUsed();
    repaint();
    return true;
}

bool ResponseDisplay::handleKey (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool shift = key.getModifiers().isShiftDown();

    // Tab steps through the bands; past either end focus moves on.
    if (code == juce::KeyPress::tabKey)
    {
        const int next = selectedBand + (shift ? -1 : 1);
        // From the last band Tab asks for 5, and from the first Shift-Tab asks for -1. Both are
        // refused, which leaves the key to normal focus movement; holding it here would trap
        // keyboard users in the display.
        if (! juce::isPositiveAndBelow (next, numBands))
            return false;
        setSelectedBand (next);
        if (onBandSelected != nullptr)
            onBandSelected (next);
        repaint();
        return true;
    }

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        moveNodeByKey (selectedBand, (code == juce::KeyPress::rightKey ? 1 : -1) * (shift ? 12 : 1), 0.0f);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        moveNodeByKey (selectedBand, 0, (code == juce::KeyPress::upKey ? 1.0f : -1.0f) * (shift ? 3.0f : 0.5f));
    else if (code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
        changeQ (selectedBand, code == juce::KeyPress::pageUpKey ? wheelStep : -wheelStep);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        auto& gain = *bands[(size_t) selectedBand].gain;
        setPlainValueAsGesture (gain, defaultPlainValue (gain));
        valueChangedByUser();
    }
    else
        return false;
    return true;
}

void ResponseDisplay::focusGained (FocusChangeType cause)
{
    focusOutline.focusGained (cause);
    repaint();
}

void ResponseDisplay::focusLost (FocusChangeType) { repaint(); }

std::unique_ptr<juce::AccessibilityHandler> ResponseDisplay::createAccessibilityHandler()
{
    return std::make_unique<DisplayAccessibilityHandler> (
        *this, [this] { return getAccessibleValueText(); },
        "Tab and Shift-Tab select the post EQ band; left and right arrows move its frequency, up and down its gain "
        "(Shift for bigger steps), Page Up and Page Down change its Q, Delete resets its gain");
}

//==============================================================================
void ResponseDisplay::paint (juce::Graphics& g)
{
    // The screen is drawn from cached layers: the screen with its grid, the
    // spectrum (the screen under the spectrum's gradient, seen through the
    // spectrum's outline), the curves and the bezel. Once the curves stand
    // still the layers are composed into two opaque pictures, without and
    // with the gradient, and a moving spectrum then costs two plain copies
    // of the bands it moved in, with nothing to blend. While the curves move
    // (a node dragged) composing would cost more than it saves.
    refreshCurves();
    // Taken after refreshCurves, since it hashes the fresh settings. The first paint with a new
    // key draws the layers directly; a second with the same key takes the curves as still and uses
    // the composed pictures.
    const auto key = overlayKey();
    const bool curvesStill = key == lastPaintKey;
    lastPaintKey = key;

    // Only the screen's rounded corners let the panel behind show through.
    const auto corners = cornerSquares();
    if (corners.intersectsRectangle (g.getClipBounds()))
    {
        juce::Graphics::ScopedSaveState clipped (g);
        g.reduceClipRegion (corners);
        // No spectrum or curves are needed here: the plot's narrowest margin is 6 pixels, as wide
        // as these squares, and the title and legend keep 10 pixels from the sides.
        drawScreenLayer (g, false);
        drawBezelLayer (g);
    }
    juce::Graphics::ScopedSaveState outsideCorners (g);
    for (const auto& corner : corners)
        g.excludeClipRegion (corner);

    const auto bounds = getLocalBounds();
    const auto plot = getPlotArea();
    // The path must be traced before clipToSpectrum uses it. It follows the spectrum as it is now,
    // which may be newer than the tick that asked for the repaint.
    if (! plot.isEmpty())
        traceSpectrum (plot);
    const auto clipToSpectrum = [&] {
        g.reduceClipRegion (plot.toNearestInt());
        g.reduceClipRegion (spectrumPath);
    };

    if (curvesStill)
    {
        withoutSpectrum.draw (g, bounds, key, [this] (juce::Graphics& fg) { composePicture (fg, false); });
        if (! plot.isEmpty())
        {
            // This clip is not restored here because nothing more is drawn; outsideCorners undoes
            // it on return.
            clipToSpectrum();
            withSpectrum.draw (g, bounds, key, [this] (juce::Graphics& fg) { composePicture (fg, true); });
        }
        return;
    }

    // The same order as in composePicture, but painted straight to the screen, with the lit screen
    // limited to the spectrum's outline before the curves go on top.
    drawScreenLayer (g, false);
    if (! plot.isEmpty())
    {
        juce::Graphics::ScopedSaveState spectrumOnly (g);
        clipToSpectrum();
        drawScreenLayer (g, true);
    }
    drawCurvesLayer (g);
    drawBezelLayer (g);
}

juce::RectangleList<int> ResponseDisplay::cornerSquares() const
{
    // Must match the radius of 6 given to drawScreen and drawScreenBezel. A larger radius there
    // would leave see-through pixels outside the squares, in the part treated as opaque.
    constexpr int side = 6; // the screen's corner radius
    const auto bounds = getLocalBounds();
    juce::RectangleList<int> squares;
    for (const auto& corner :
         { bounds.getTopLeft(), bounds.getTopRight().translated (-side, 0),
           bounds.getBottomLeft().translated (0, -side), bounds.getBottomRight().translated (-side, -side) })
        squares.add (juce::Rectangle<int> (corner.x, corner.y, side, side).getIntersection (bounds));
    return squares;
}

void ResponseDisplay::composePicture (juce::Graphics& g, bool spectrumGradient)
{
    drawScreenLayer (g, spectrumGradient);
    drawCurvesLayer (g);
    // The bezel goes over everything; the display has no children for it
    // to cover, so it is part of both pictures.
    drawBezelLayer (g);
}

void ResponseDisplay::drawCurvesLayer (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    overlay.draw (g, getLocalBounds(), overlayKey(), [this, plot] (juce::Graphics& og) {
        if (! plot.isEmpty())
        {
            // Curves and nodes may run past the plot and are cut at its edge. The clip ends with
            // this block because the title and legend stand above the plot.
            juce::Graphics::ScopedSaveState clipped (og);
            og.reduceClipRegion (plot.toNearestInt());
            paintCurves (og);
            paintNodes (og);
        }
        og.setFont (boldFont (11.0f, 0.06f));
        og.setColour (Palette::orange);
        og.drawText ("TONE / SPECTRUM", juce::Rectangle<int> (10, 3, 140, 18), juce::Justification::centredLeft, false);
        paintLegend (og);
    });
}

void ResponseDisplay::drawScreenLayer (juce::Graphics& g, bool spectrumGradient)
{
    auto& layer = spectrumGradient ? litScreen : screen;
    // The key is a constant 0 because the grid and gradient depend on nothing but the size. The
    // gradient fills the whole plot; the spectrum's shape comes from the clip when the layer is
    // drawn, so a moving spectrum does not make this layer out of date.
    layer.draw (g, getLocalBounds(), 0, [this, spectrumGradient] (juce::Graphics& sg) {
        drawScreen (sg, getLocalBounds().toFloat(), 6.0f);
        paintGrid (sg);
        const auto plot = getPlotArea();
        if (spectrumGradient && ! plot.isEmpty())
        {
            juce::Graphics::ScopedSaveState clipped (sg);
            sg.reduceClipRegion (plot.toNearestInt());
            sg.setGradientFill (juce::ColourGradient (Palette::slate.withAlpha (0.45f), plot.getX(), plot.getY(),
                                                      Palette::slate.withAlpha (0.05f), plot.getX(), plot.getBottom(),
                                                      false));
            sg.fillRect (plot);
        }
    });
}

void ResponseDisplay::drawBezelLayer (juce::Graphics& g)
{
    bezel.draw (g, getLocalBounds(), 0,
                [this] (juce::Graphics& bg) { drawScreenBezel (bg, getLocalBounds().toFloat(), 6.0f); });
}

juce::int64 ResponseDisplay::overlayKey() const noexcept
{
    // FNV-1a over everything the overlay draws from, and the size, which
    // the composed pictures wait on as they wait on the curves.
    juce::uint64 hash = 14695981039346656037ull;
    const auto mix = [&hash] (const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const juce::uint8*> (data)[i]) * 1099511628211ull;
    };
    // The raw bytes are hashed, so settings has to stay plain values: a field holding a pointer
    // would count by its address, not by what it points to.
    mix (&settings, sizeof (settings));
    // cabVersion stands in for the cabinet curve's points. Selection, drag, hover and the focus
    // ring are here because they change how the nodes look without changing a parameter.
    const int state[] { cabVersion, selectedBand, dragNode, hoverNode, focusOutline.shows (*this) ? 1 : 0,
                        getWidth(), getHeight() };
    mix (state, sizeof (state));
    const double rate = processor.getPublishedSampleRate();
    mix (&rate, sizeof (rate));
    return (juce::int64) hash;
}

void ResponseDisplay::paintGrid (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    g.setFont (juce::Font (9.5f));
    // The labels lie outside the plot, centred under their lines, so this layer is drawn without a
    // clip to the plot.
    for (int hz : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const float x = xForFrequency (hz);
        g.setColour (Palette::greenBlack);
        g.fillRect (juce::Rectangle<float> (x, plot.getY(), 1.0f, plot.getHeight()));
        g.setColour (Palette::dimText);
        const auto text = hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz);
        g.drawText (text, juce::Rectangle<float> (x - 20.0f, plot.getBottom() + 3.0f, 40.0f, 12.0f),
                    juce::Justification::centred, false);
    }

    for (int db : { -18, -12, -6, 0, 6, 12 })
    {
        const float y = yForDb (db);
        g.setColour (db == 0 ? Palette::outline : Palette::greenBlack);
        g.fillRect (juce::Rectangle<float> (plot.getX(), y, plot.getWidth(), 1.0f));
        g.setColour (Palette::dimText);
        // Only the plus sign is added by hand; negative numbers bring their own and 0 has none.
        g.drawText ((db > 0 ? "+" : "") + juce::String (db), juce::Rectangle<float> (0.0f, y - 6.0f, 26.0f, 12.0f),
                    juce::Justification::centredRight, false);
    }
}

void ResponseDisplay::traceSpectrum (juce::Rectangle<float> plot)
{
    spectrumPath.clear();
    spectrumPath.startNewSubPath (plot.getBottomLeft());
    float lastX = plot.getX();
    for (int column = 0; column <= (int) plot.getWidth(); column += 2)
    {
        const float x = plot.getX() + (float) column;
        spectrumPath.lineTo (x, spectrumTopAt (column, plot));
        lastX = x;
    }
    // Drops from the last column traced, not from the plot's corner. At a width of 401 that column
    // is 400, and a line to the corner would add a slanted edge.
    spectrumPath.lineTo (lastX, plot.getBottom());
    spectrumPath.closeSubPath();
}

void ResponseDisplay::paintCurves (juce::Graphics& g)
{
    const auto plot = getPlotArea();
    const float zeroY = yForDb (0.0);
    for (auto* path : { &ampPath, &cabinetPath, &postEqPath, &postEqArea })
        path->clear();

    float lastX = plot.getX();
    for (int column = 0; column <= (int) plot.getWidth(); column += 2)
    {
        const float x = plot.getX() + (float) column;
        const double f = 20.0 * std::pow (1000.0, column / (double) plot.getWidth());
        const juce::Point<float> amp (x, yForDb (curves.ampDb (f))), cab (x, yForDb (curves.cabinetDb (f, cabCurve))),
            eq (x, yForDb (curves.postEqDb (f)));
        if (column == 0)
        {
            ampPath.startNewSubPath (amp);
            cabinetPath.startNewSubPath (cab);
            postEqPath.startNewSubPath (eq);
            // The filled area begins and ends on the 0 dB line, with the curve between, so the
            // fill shows boost above the line and cut below it.
            postEqArea.startNewSubPath (x, zeroY);
        }
        else
        {
            ampPath.lineTo (amp);
            cabinetPath.lineTo (cab);
            postEqPath.lineTo (eq);
        }
        postEqArea.lineTo (eq);
        lastX = x;
    }
    postEqArea.lineTo (lastX, zeroY);
    postEqArea.closeSubPath();

    const juce::PathStrokeType thin (1.6f);
    // A stage that is switched off keeps its curve, dimmed from 0.9 to 0.25, so its setting can
    // still be read.
    g.setColour (Palette::teal.withAlpha (settings.cabOn ? 0.9f : 0.25f));
    g.strokePath (cabinetPath, thin);
    // A capture in the head's place is not this curve: it stays as a dim reference.
    const bool capturePlays = settings.ampSource == 1 && processor.getCapturePath().isNotEmpty();
    g.setColour (Palette::yellow.withAlpha (settings.ampOn && ! capturePlays ? 0.9f : 0.25f));
    g.strokePath (ampPath, thin);
    g.setColour (Palette::amber.withAlpha (settings.eqOn ? 0.12f : 0.04f));
    g.fillPath (postEqArea);
    g.setColour (settings.eqOn ? Palette::amber : Palette::dimText.withAlpha ((juce::uint8) 153));
    g.strokePath (postEqPath, juce::PathStrokeType (2.0f));
}

void ResponseDisplay::paintNodes (juce::Graphics& g)
{
    g.setFont (boldFont (8.0f, 0.0f));
    for (int k = 0; k < numBands; ++k)
    {
        const auto centre = getNodePosition (k);
        const bool selected = k == selectedBand;
        // The selected, hovered or dragged node grows. The filled face marks the selection alone,
        // so the band the keys act on can be told from the one under the pointer.
        const float radius = (selected || k == hoverNode || k == dragNode) ? 8.0f : 6.5f;
        const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
        g.setColour (selected ? Palette::amber : Palette::buttonFace);
        g.fillEllipse (circle);
        g.setColour (Palette::amber.withAlpha ((juce::uint8) (settings.eqOn ? 255 : 102)));
        g.drawEllipse (circle, 1.3f);
        g.setColour (selected ? Palette::background : Palette::cream);
        g.drawText (nodeLabels[k], juce::Rectangle<float> (centre.x - 10.0f, centre.y - 6.0f, 20.0f, 12.0f),
                    juce::Justification::centred, false);
        // The ring goes around the selected node instead of the whole display, since that is where
        // the keys act.
        if (selected && focusOutline.shows (*this))
            drawFocusRing (g, circle.expanded (4.0f), radius + 4.0f);
    }
}

void ResponseDisplay::paintLegend (juce::Graphics& g)
{
    struct Entry
    {
        const char* text;
        juce::Colour colour;
    };
    // Laid out from the right edge inwards, so on screen the order is reversed: AMP, CAB, POST EQ,
    // OUT.
    const Entry entries[] {
        { "OUT", Palette::slate }, { "POST EQ", Palette::amber }, { "CAB", Palette::teal }, { "AMP", Palette::yellow }
    };

    const auto font = boldFont (10.5f, 0.0f);
    g.setFont (font);
    float right = (float) getWidth() - 10.0f;
    for (const auto& entry : entries)
    {
        // The 26 pixels are a 12 pixel colour bar, a gap of 4 before the text and 10 after it. A
        // text 30 pixels wide takes 56, and the next entry ends where this one starts.
        const float width = font.getStringWidthFloat (entry.text) + 26.0f;
        const juce::Rectangle<float> area (right - width, 3.0f, width, 18.0f);
        g.setColour (entry.colour);
        g.fillRoundedRectangle (juce::Rectangle<float> (area.getX(), area.getCentreY() - 2.0f, 12.0f, 4.0f), 2.0f);
        g.setColour (Palette::dimText);
        g.drawText (entry.text, area.withTrimmedLeft (16.0f), juce::Justification::centredLeft, false);
        right -= width;
    }
}

} // namespace vrig
