// The response display on a real processor: its curves against the gains
// the engine's own stages measure on sines, the spectrum of a sine fed
// through the output tap, and synthesised mouse, wheel and key events with
// what the host sees of them.
#include "RepaintRecorder.h"
#include "WidgetTestSupport.h"

#include "editor/ResponseDisplay.h"
#include "effects/PostEq.h"
#include "engine/AmpModels.h"
#include "engine/GraphicEq.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Most tests here never call prepareToPlay, so the curves they compare with stages running at this
// rate must already be drawn for 48 kHz.
constexpr double rate = 48000.0;
const double probeFrequencies[] { 60.0, 150.0, 420.0, 1100.0, 2900.0, 6500.0 };

class ResponseDisplayTest : public WidgetTest
{
protected:
    ResponseDisplay display { processor };

    // Many expected numbers below hang on this size: it leaves a plot of 564 by 238 pixels, so
    // that one decibel is 238 / 42, about 5.67 pixels.
    void SetUp() override { display.setBounds (0, 0, 600, 278); }

    // Bands count from 0 but parameter names from 1, so band 2 writes eq3Freq, eq3Gain and eq3Q.
    // The values are plain ones, in Hz and dB, not normalised.
    void setBand (int band, float frequency, float gain, float q)
    {
        const auto prefix = "eq" + juce::String (band + 1);
        setPlain (prefix + "Freq", frequency);
        setPlain (prefix + "Gain", gain);
        setPlain (prefix + "Q", q);
    }

    juce::MouseEvent click (juce::Point<float> at, int clicks = 1) { return mouseEvent (display, at, at, {}, clicks); }

    void wheel (juce::Point<float> at, float deltaY)
    {
        // The braces zero the whole struct, so that apart from deltaY no field reaches the display
        // with a stray value.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        display.mouseWheelMove (click (at), details);
    }
};

// The gain the amp head's tone stack gives a sine, less its normalisation.
double heardToneStackDb (int model, const ToneKnobs& knobs, double frequency)
{
    // A new stack is built on each call, so no filter state carries over from one probe frequency
    // to the next. It runs at four times the base rate, and both the sine and the normalisation
    // must use that same rate for the result to mean anything.
    const auto& row = ampModelInfo (model);
    ToneStack stack;
    stack.setSampleRate (4.0 * rate);
    stack.setModel (row.stackType, stackComponents (row));
    stack.update (knobs);
    return steadyGainDb (
               [&] (float* x, int n) {
                   for (int i = 0; i < n; ++i)
                       x[i] = stack.process (x[i]);
               },
               frequency, 4.0 * rate)
        - toneStackNormalisationDb (row, 4.0 * rate);
}

// One setting of the tone controls. The test feeds the same case to the parameters and to a stack
// of its own.
struct StackCase
{
    // On the parameters' scale of 0 to 10; ToneKnobs takes the same values divided by 10.
    float bass, mid, treble;
    // A small whole number passed on unscaled to both sides, not a frequency in Hz.
    int midFrequency;
    bool ultraLo, ultraHi;
};
} // namespace

TEST_F (ResponseDisplayTest, PlotAreaAtTheDesignSizeAndNodesOnIt)
{
    // The margins are 30 left, 22 top, 6 right and 18 bottom: 600 - 36 = 564 and 278 - 40 = 238.
    // The four checks after this pin the axes to the plot's edges.
    EXPECT_EQ (display.getPlotArea(), juce::Rectangle<float> (30.0f, 22.0f, 564.0f, 238.0f));
    EXPECT_FLOAT_EQ (display.xForFrequency (20.0), 30.0f);
    EXPECT_FLOAT_EQ (display.xForFrequency (20000.0), 594.0f);
    EXPECT_FLOAT_EQ (display.yForDb (18.0), 22.0f);
    EXPECT_FLOAT_EQ (display.yForDb (-24.0), 260.0f);

    setBand (2, 632.0f, 6.0f, 1.0f);
    const auto node = display.getNodePosition (2);
    // The frequency axis is logarithmic over three decades, so 632 Hz falls almost at its middle,
    // near x = 312. The gain of 6 dB lies 12 dB under the top edge at +18 dB, which is 68 pixels
    // down, at y = 90.
    EXPECT_NEAR (node.x, 30.0f + std::log (632.0f / 20.0f) / std::log (1000.0f) * 564.0f, 1e-3);
    EXPECT_NEAR (node.y, 22.0f + 12.0f * 238.0f / 42.0f, 1e-3);
    // The two offsets are about 8.5 and 11.3 pixels from the node's centre, so the grab area has
    // to end between them.
    EXPECT_EQ (display.nodeAt (node + juce::Point<float> (6.0f, 6.0f)), 2);
    EXPECT_EQ (display.nodeAt (node + juce::Point<float> (8.0f, 8.0f)), -1);

    // Hovering a node offers the dragging hand; elsewhere the plain arrow.
    display.mouseMove (click (node));
    EXPECT_EQ (display.getHoverNode(), 2);
    EXPECT_EQ (display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    display.mouseMove (click (node + juce::Point<float> (20.0f, 0.0f)));
    EXPECT_EQ (display.getHoverNode(), -1);
    EXPECT_EQ (display.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (ResponseDisplayTest, AmpCurveIsTheHeardToneStackOfEveryModel)
{
    // Presence and resonance at 0 leave the tone stack alone.
    setPlain ("ampPresence", 0.0f);
    setPlain ("ampDepth", 0.0f);
    // A middle setting first, then two with knobs at the ends of their travel and the switches on,
    // where an error in one control is least likely to be hidden by the others.
    const StackCase cases[] { { 5.0f, 5.0f, 5.0f, 2, false, false },
                              { 0.0f, 10.0f, 3.0f, 4, true, true },
                              { 10.0f, 0.0f, 8.0f, 0, false, true } };
    for (int model = 0; model < numAmpModels; ++model)
        for (const auto& c : cases)
        {
            setPlain ("ampModel", (float) model);
            setPlain ("ampBass", c.bass);
            setPlain ("ampMid", c.mid);
            setPlain ("ampTreble", c.treble);
            setPlain ("ampMidFreq", (float) c.midFrequency);
            setPlain ("ampUltraLo", c.ultraLo ? 1.0f : 0.0f);
            setPlain ("ampUltraHi", c.ultraHi ? 1.0f : 0.0f);
            const ToneKnobs knobs { c.bass / 10.0f, c.mid / 10.0f, c.treble / 10.0f,
                                    c.midFrequency, c.ultraLo,     c.ultraHi };
            for (double f : probeFrequencies)
            {
                // The measured gain is held to 40 dB either way before comparing, so a notch
                // deeper than that counts as -40 dB.
                const double heard = juce::jlimit (-40.0, 40.0, heardToneStackDb (model, knobs, f));
                EXPECT_NEAR (display.ampCurveDb (f), heard, 0.15)
                    << ampModelName (model) << " bass " << c.bass << " at " << f << " Hz";
            }
        }
}

TEST_F (ResponseDisplayTest, PresenceAndResonanceAddTheAmpHeadsFilters)
{
    for (int model : { 0, 3, 5, 6 })
    {
        const auto& row = ampModelInfo (model);
        setPlain ("ampModel", (float) model);
        setPlain ("ampPresence", 0.0f);
        setPlain ("ampDepth", 0.0f);
        // The baseline is taken at both corner frequencies with the two controls at 0. Subtracting
        // it later removes the tone stack and leaves just what presence and resonance add.
        const double flat[2] { display.ampCurveDb (row.presenceHz), display.ampCurveDb (row.depthHz) };

        // Full presence and resonance at the amp's oversampled rate; a wrong
        // rate or a swapped table field moves the corner and misses these.
        setPlain ("ampPresence", 10.0f);
        setPlain ("ampDepth", 10.0f);
        Biquad presence, depth;
        // The expected filters are designed from the model's own table row. Both are summed at
        // each corner, because the tail of one still adds a little at the corner of the other.
        designHighShelf (presence, 4.0 * rate, row.presenceHz, row.presenceMaxDb, 0.7);
        designPeak (depth, 4.0 * rate, row.depthHz, 0.8, row.depthMaxDb);
        for (auto [f, before] : { std::pair { (double) row.presenceHz, flat[0] }, { (double) row.depthHz, flat[1] } })
            EXPECT_NEAR (display.ampCurveDb (f) - before,
                         biquadMagnitudeDb (presence, f, 4.0 * rate) + biquadMagnitudeDb (depth, f, 4.0 * rate), 1e-6)
                << ampModelName (model) << " at " << f << " Hz";
        // The shelf's full boost is reached well above its corner.
        EXPECT_NEAR (biquadMagnitudeDb (presence, 16000.0, 4.0 * rate), row.presenceMaxDb, 1.0);
    }
}

TEST_F (ResponseDisplayTest, GraphicEqAddsWhatTheEngineStageMeasuresOnlyWhenOn)
{
    // Five different gains of both signs, so faders that were swapped or had lost their sign would
    // show up in the sum.
    const float gains[GraphicEq::numBands] { 6.0f, -4.5f, 3.0f, -9.0f, 12.0f };
    const char* ids[] { "geq1", "geq2", "geq3", "geq4", "geq5" };

    // The curve with the EQ off serves twice: it must stay untouched when the faders move, and it
    // is subtracted once the EQ is on, so the tone stack drops out of the comparison.
    setPlain ("geqOn", 0.0f);
    std::vector<double> without;
    for (double f : probeFrequencies)
        without.push_back (display.ampCurveDb (f));

    // The faders move nothing while the EQ is off.
    for (int b = 0; b < GraphicEq::numBands; ++b)
        setPlain (ids[b], gains[b]);
    // Compared exactly, without a tolerance: a fader of a switched-off EQ may not leave even a
    // rounding difference in the curve.
    for (size_t i = 0; i < std::size (probeFrequencies); ++i)
        EXPECT_EQ (display.ampCurveDb (probeFrequencies[i]), without[i]) << probeFrequencies[i];

    setPlain ("geqOn", 1.0f);
    for (size_t i = 0; i < std::size (probeFrequencies); ++i)
    {
        // A fresh stage for each frequency keeps the ringing of the last sine out of the next
        // measurement. It is prepared before the gains go in, since filters are designed for a
        // given rate.
        GraphicEq eq;
        eq.prepare (rate);
        eq.update (gains);
        const double heard = steadyGainDb ([&] (float* x, int n) { eq.process (x, n); }, probeFrequencies[i], rate);
        EXPECT_NEAR (display.ampCurveDb (probeFrequencies[i]) - without[i], heard, 0.1) << probeFrequencies[i];
    }
}

TEST_F (ResponseDisplayTest, PostEqCurveIsWhatThePostEqStageMeasures)
{
    // One setting of the five bands. Index b here is the band number for setBand and the index
    // into the arrays of EngineSettings.
    struct BandSet
    {
        float frequency[5], gain[5], q[5];
    };
    // The second set puts the bands out of frequency order (6000 Hz comes before 800 Hz) and takes
    // Q from 0.2 to 8, so the curve has to follow each band's own type and width rather than its
    // place on the axis.
    const BandSet sets[] {
        { { 100.0f, 400.0f, 1500.0f, 3500.0f, 9000.0f },
          { 6.0f, -3.0f, 4.5f, -8.0f, 5.0f },
          { 0.7f, 1.0f, 2.0f, 0.5f, 0.7f } },
        { { 30.0f, 80.0f, 6000.0f, 800.0f, 2000.0f },
          { -12.0f, 15.0f, -15.0f, 2.0f, -6.0f },
          { 1.0f, 8.0f, 0.2f, 3.0f, 0.3f } },
    };
    setPlain ("eqOn", 1.0f);
    for (const auto& set : sets)
    {
        // The engine's settings are filled by hand with the same plain values the parameters get,
        // so the drawn and the measured curve share their input but not the path it takes.
        EngineSettings s;
        s.eqOn = true;
        for (int b = 0; b < 5; ++b)
        {
            setBand (b, set.frequency[b], set.gain[b], set.q[b]);
            s.eqFreq[b] = set.frequency[b];
            s.eqGain[b] = set.gain[b];
            s.eqQ[b] = set.q[b];
        }
        for (double f : probeFrequencies)
        {
            PostEq eq;
            eq.prepare (rate);
            eq.update (s);
            // The stage works on two channels while the measurement supplies one, so the right one
            // needs a buffer. It holds one second, 48000 samples, and no block handed to the
            // lambda may be longer than that.
            std::vector<float> right ((size_t) rate);
            const double heard = steadyGainDb (
                [&] (float* x, int n) {
                    // The copy has to come before process, which overwrites x in place; afterwards
                    // the right channel would receive the left one's output.
                    std::copy (x, x + n, right.begin());
                    eq.process (x, right.data(), n);
                },
                f, rate);
            EXPECT_NEAR (display.postEqCurveDb (f), juce::jlimit (-40.0, 40.0, heard), 0.1) << f << " Hz";
        }
    }

    // Switched off the post EQ is heard flat, and drawn flat.
    setPlain ("eqOn", 0.0f);
    for (double f : probeFrequencies)
        EXPECT_EQ (display.postEqCurveDb (f), 0.0) << f;
}

TEST_F (ResponseDisplayTest, CabinetCurveIsTheProcessorsCurveAroundItsMidBandWithTheCuts)
{
    // Before the first prepare the processor has no curve yet: flat.
    display.updateSpectrum();
    // Point 80 lies near 646 Hz, about the middle of the axis, where a cabinet curve would hardly
    // be exactly 0.
    EXPECT_EQ (display.getCabinetCurve()[80], 0.0f);
    processor.prepareToPlay (rate, 512);
    // The display takes over the processor's new curve in this call, so it has to follow
    // prepareToPlay and precede the reads below.
    display.updateSpectrum();
    const auto analysed = processor.getCabResponse();
    const auto& drawn = display.getCabinetCurve();

    // Shifted as a whole so that the 200 Hz ... 4 kHz points average 0 dB.
    double midSum = 0.0;
    int midPoints = 0;
    for (int j = 0; j < responsePoints; ++j)
    {
        // Measuring both curves from their own first point cancels the shift, whatever its size,
        // and compares the shape alone.
        EXPECT_NEAR (drawn[(size_t) j] - drawn[0], analysed[(size_t) j] - analysed[0], 1e-4) << j;
        // The points are evenly spaced on the log axis: point 0 is 20 Hz and point 159 is 20 kHz.
        // The divisor 159 therefore has to stay one less than the number of points.
        const double f = 20.0 * std::pow (1000.0, j / 159.0);
        if (f >= 200.0 && f <= 4000.0)
        {
            midSum += drawn[(size_t) j];
            ++midPoints;
        }
    }
    // Some 69 points fall into the band. This check keeps the average below from resting on a
    // handful of points, or dividing by zero, should the spacing change.
    EXPECT_GT (midPoints, 40);
    EXPECT_GT (std::fabs (drawn[0] - drawn[100]), 1.0f); // a real cabinet's curve
    EXPECT_NEAR (midSum / midPoints, 0.0, 1e-4);

    // Between two points the curve is interpolated on the log axis.
    const double between = 20.0 * std::pow (1000.0, 40.5 / 159.0);
    EXPECT_NEAR (responseCurveAt (drawn, between), 0.5 * (drawn[40] + drawn[41]), 1e-4);

    // Cuts at the ends of their ranges add nothing.
    setPlain ("cabLowCut", 20.0f);
    setPlain ("cabHighCut", 20000.0f);
    for (double f : { 20.0, 45.0, 1000.0, 15000.0, 20000.0 })
        EXPECT_NEAR (display.cabinetCurveDb (f), juce::jlimit (-60.0, 40.0, responseCurveAt (drawn, f)), 1e-9) << f;

    // Butterworth cuts: 3 dB down at the corner, nothing deep in the pass band.
    setPlain ("cabLowCut", 200.0f);
    setPlain ("cabHighCut", 5000.0f);
    // At a corner a Butterworth filter passes 1 / sqrt (2) of the amplitude, which is -3.01 dB.
    // The undisturbed curve is subtracted, so just the cuts remain, and the tolerance takes in the
    // small share of the other cut.
    for (auto [f, extra] : { std::pair { 200.0, -3.01 }, { 5000.0, -3.01 }, { 1000.0, 0.0 } })
        EXPECT_NEAR (display.cabinetCurveDb (f) - responseCurveAt (drawn, f), extra, 0.2) << f;
}

TEST (ResponseCurves, RatesBelow8kHzAreDrawnAs8kHz)
{
    EngineSettings s;
    s.eqOn = s.geqOn = true;
    s.eqGain[1] = 6.0f;
    s.eqGain[3] = -6.0f;
    s.geq4 = 9.0f;
    s.cabHighCut = 3000.0f;
    // With a cabinet curve of zeros, cabinetDb shows the cuts alone.
    const ResponseCurve flat {};
    ResponseCurves low, floor;
    low.update (s, 4000.0);
    floor.update (s, 8000.0);
    EXPECT_EQ (curveSampleRate (4000.0), 8000.0);
    // At 8 kHz the highest frequency that exists is 4 kHz. The probes reach just under it and,
    // with 10 kHz, well beyond it, where the curves must still agree and stay finite.
    for (double f : { 100.0, 1000.0, 3000.0, 3900.0, 10000.0 })
    {
        EXPECT_EQ (low.ampDb (f), floor.ampDb (f)) << f;
        EXPECT_EQ (low.cabinetDb (f, flat), floor.cabinetDb (f, flat)) << f;
        EXPECT_EQ (low.postEqDb (f), floor.postEqDb (f)) << f;
        EXPECT_TRUE (std::isfinite (low.postEqDb (f)));
    }
}

TEST_F (ResponseDisplayTest, SpectrumOfASineThroughTheOutputTapPeaksAtItsBin)
{
    constexpr int bin = 171; // about 2 kHz at 48 kHz
    // The sine sits exactly on a bin, so its 4096 samples hold 171 whole cycles. They can be
    // repeated without a jump, and the peak is not shared between two neighbouring bins.
    const double f = bin * rate / ResponseDisplay::fftSize;
    const auto tone = sine (f, rate, 4096, 0.5f);
    for (int tick = 0; tick < 30; ++tick)
    {
        // Each tick pushes the next quarter of the tone, and after the fourth it starts over
        // without a seam. Thirty ticks are ample for a level that closes half of the remaining gap
        // each time.
        processor.getOutputTap().push (tone.data() + (tick % 4) * 1024, 1024);
        display.updateSpectrum();
    }
    // The display must have taken everything that was pushed; samples left behind would pile up
    // from tick to tick.
    EXPECT_EQ (processor.getOutputTap().available(), 0);

    const auto& spectrum = display.getSpectrum();
    const auto peak = std::max_element (spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ (peak, bin);
    // A Hann-windowed sine of amplitude 0.5 reads 6 dB under full scale.
    EXPECT_NEAR (spectrum[(size_t) bin], -6.02, 0.1);
    EXPECT_LT (spectrum[(size_t) bin + 40], -60.0f);

    // Drawn, the loudest column is the one over the sine's frequency.
    const auto plot = display.getPlotArea();
    float loudestX = 0.0f, loudest = -1000.0f;
    for (int column = 0; column <= (int) plot.getWidth(); column += 2)
    {
        // This is the inverse of xForFrequency: it turns a pixel distance from the plot's left
        // edge back into a frequency.
        const double columnFrequency = 20.0 * std::pow (1000.0, column / (double) plot.getWidth());
        const float level = display.spectrumLevelAt (columnFrequency);
        if (level > loudest)
        {
            loudest = level;
            loudestX = plot.getX() + (float) column;
        }
    }
    // Columns are 2 pixels apart, so the loudest one can miss the true position by a little
    // without being wrong.
    EXPECT_NEAR (loudestX, display.xForFrequency (f), 2.5f);
}

TEST_F (ResponseDisplayTest, SilenceDecaysAndLoudnessRisesAtTheirOwnSpeeds)
{
    // This is a reference to the display's own data, so each later read shows the state after the
    // latest tick.
    const auto& spectrum = display.getSpectrum();
    ASSERT_EQ (spectrum.size(), 2048u);
    EXPECT_EQ (spectrum[100], -100.0f);

    // Silence: every bin falls 12 % of the way towards -120 dB per tick.
    display.updateSpectrum();
    // One tick takes the bin from -100 dB to -102.4 dB.
    EXPECT_NEAR (spectrum[100], -100.0f + 0.12f * -20.0f, 1e-4);

    // A loud sine: its bin rises half way per tick.
    const auto tone = sine (100 * rate / 4096.0, rate, 4096, 1.0f);
    // A push of 4096 samples fills the whole window with 100 full cycles, so bin 100 reads full
    // scale, 0 dB, at once. From -102.4 dB one tick should bring it to -51.2 dB.
    processor.getOutputTap().push (tone.data(), 4096);
    // Copied by value, because the reference will show the new level after the next tick.
    const float before = spectrum[100];
    display.updateSpectrum();
    EXPECT_NEAR (spectrum[100], before + 0.5f * (0.0f - before), 0.05);
}

TEST_F (ResponseDisplayTest, DraggingANodeWritesItsFrequencyAndGainAsOneGesturePair)
{
    // The EQ is switched on beforehand, so the drag has no need to do so and the test is left with
    // the two parameters it counts.
    setPlain ("eqOn", 1.0f);
    HostView frequency (processor, parameter ("eq2Freq").getParameterIndex());
    HostView gain (processor, parameter ("eq2Gain").getParameterIndex());
    int picked = -1;
    display.onBandSelected = [&] (int band) { picked = band; };

    const auto plot = display.getPlotArea();
    const juce::Point<float> to (display.xForFrequency (1000.0), display.yForDb (-6.0));
    drag (display, display.getNodePosition (1), to);

    EXPECT_EQ (picked, 1);
    EXPECT_EQ (display.getSelectedBand(), 1);
    EXPECT_EQ (display.getDragNode(), -1);
    EXPECT_NEAR (plainValue ("eq2Freq"), 1000.0f, 1.0f);
    EXPECT_NEAR (plainValue ("eq2Gain"), -6.0f, 0.051f);
    // However many moves the drag has, the host must see one start and one end for each parameter;
    // otherwise it would record the movement as several separate edits.
    EXPECT_EQ (frequency.gestures, 1);
    EXPECT_EQ (frequency.gestureEnds, 1);
    EXPECT_EQ (gain.gestures, 1);
    EXPECT_EQ (gain.gestureEnds, 1);

    // Above the plot the gain stops at +15 dB; left of it the frequency stops
    // at the band's lowest (80 Hz for this band, 30 Hz for the low shelf).
    drag (display, display.getNodePosition (1), { plot.getX() - 50.0f, -40.0f });
    EXPECT_NEAR (plainValue ("eq2Gain"), 15.0f, 1e-4);
    EXPECT_FLOAT_EQ (plainValue ("eq2Freq"), 80.0f);
    drag (display, display.getNodePosition (0), { -100.0f, plot.getBottom() + 80.0f });
    EXPECT_FLOAT_EQ (plainValue ("eq1Freq"), 30.0f);
    EXPECT_NEAR (plainValue ("eq1Gain"), -15.0f, 1e-4);

    // Off the nodes nothing is grabbed or written.
    const auto eq3 = plainValue ("eq3Freq");
    // The point lies at about -22 dB. Nodes stay within 15 dB of zero, so none comes nearer than
    // some 40 pixels.
    drag (display, { 300.0f, 250.0f }, { 400.0f, 100.0f });
    EXPECT_EQ (plainValue ("eq3Freq"), eq3);
    // Band 0 is still selected from the drag before: a press on empty plot keeps the selection.
    EXPECT_EQ (display.getSelectedBand(), 0);
}

TEST_F (ResponseDisplayTest, GrabbingANodeSwitchesThePostEqOn)
{
    ASSERT_EQ (plainValue ("eqOn"), 0.0f);
    HostView eqOn (processor, parameter ("eqOn").getParameterIndex());
    // The press alone has to switch the EQ on, without any movement, and the gesture for it must
    // be closed before the button is released.
    display.mouseDown (click (display.getNodePosition (3)));
    EXPECT_EQ (plainValue ("eqOn"), 1.0f);
    EXPECT_EQ (eqOn.gestures, 1);
    EXPECT_EQ (eqOn.gestureEnds, 1);
    display.mouseUp (click (display.getNodePosition (3)));
}

TEST_F (ResponseDisplayTest, DoubleClickResetsTheGainAndTheWheelChangesQ)
{
    setBand (3, 3500.0f, 9.0f, 1.0f);
    HostView gain (processor, parameter ("eq4Gain").getParameterIndex());
    display.mouseDoubleClick (click (display.getNodePosition (3), 2));
    EXPECT_NEAR (plainValue ("eq4Gain"), 0.0f, 1e-4);
    EXPECT_EQ (gain.gestures, 1);
    EXPECT_EQ (gain.gestureEnds, 1);

    // The wheel over a node changes that node's Q, elsewhere the selected band's.
    HostView q (processor, parameter ("eq4Q").getParameterIndex());
    // Q is read as the normalised value from 0 to 1, since the wheel moves it by a fixed 0.04 of
    // that range, not by a fixed amount of Q.
    const float before = parameter ("eq4Q").getValue();
    wheel (display.getNodePosition (3), 1.0f);
    EXPECT_NEAR (parameter ("eq4Q").getValue(), before + 0.04f, 0.002f);
    wheel (display.getNodePosition (3), -1.0f);
    // One step up and two down leave the value one step, 0.04, under where it began, and make
    // three gestures in all.
    wheel (display.getNodePosition (3), -1.0f);
    EXPECT_NEAR (parameter ("eq4Q").getValue(), before - 0.04f, 0.002f);
    EXPECT_EQ (q.gestures, 3);
    EXPECT_EQ (q.gestureEnds, 3);

    // The double-click and the wheel over band 3 have not changed the selection: band 2 is still
    // the selected one, so its parameter eq3Q is the one to watch.
    const float middle = parameter ("eq3Q").getValue();
    wheel ({ 300.0f, 250.0f }, 1.0f);
    EXPECT_NEAR (parameter ("eq3Q").getValue(), middle + 0.04f, 0.002f);

    // The normalised range ends hold.
    for (int i = 0; i < 40; ++i)
        wheel ({ 300.0f, 250.0f }, 1.0f);
    EXPECT_EQ (parameter ("eq3Q").getValue(), 1.0f);
}

TEST_F (ResponseDisplayTest, KeysSelectAndMoveTheBandAndTheScreenReaderHearsIt)
{
    int picked = -1;
    display.onBandSelected = [&] (int band) { picked = band; };
    setBand (2, 750.0f, 3.0f, 1.0f);
    setPlain ("eqOn", 1.0f);
    EXPECT_EQ (display.getAccessibleValueText(), "Post EQ band MID: 750 Hz, +3.0 dB, Q 1.0");

    const juce::KeyPress tab (juce::KeyPress::tabKey),
        backTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    // Band 2 is selected to begin with, so two tabs reach band 4, the last. The third returns
    // false, which leaves the key to the focus handling.
    EXPECT_TRUE (display.keyPressed (tab));
    EXPECT_EQ (picked, 3);
    EXPECT_TRUE (display.keyPressed (tab));
    EXPECT_FALSE (display.keyPressed (tab)); // past the last band focus moves on
    EXPECT_EQ (display.getSelectedBand(), 4);
    // The last band is announced with a slope instead of a Q.
    EXPECT_TRUE (display.getAccessibleValueText().startsWith ("Post EQ band HIGH: 9.00 kHz, 0.0 dB, slope 0.7"));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (display.keyPressed (backTab));
    EXPECT_FALSE (display.keyPressed (backTab));
    EXPECT_EQ (picked, 0);

    display.setSelectedBand (2);
    HostView frequency (processor, parameter ("eq3Freq").getParameterIndex());
    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    // An arrow key moves by a semitone, a factor of 2^(1/12): 750 Hz becomes about 794.6 Hz.
    EXPECT_NEAR (plainValue ("eq3Freq"), 750.0f * std::pow (2.0f, 1.0f / 12.0f), 1.0f);
    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    // With shift the step is an octave, taken from the place just reached: one semitone up and
    // twelve down make -11, about 397.3 Hz.
    EXPECT_NEAR (plainValue ("eq3Freq"), 750.0f * std::pow (2.0f, -11.0f / 12.0f), 1.0f);
    EXPECT_EQ (frequency.gestures, 2);
    EXPECT_EQ (frequency.gestureEnds, 2);

    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // A plain step is 0.5 dB and one with shift 3 dB: 3.0 goes to 3.5 and then to 0.5.
    EXPECT_NEAR (plainValue ("eq3Gain"), 3.5f, 1e-4);
    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR (plainValue ("eq3Gain"), 0.5f, 1e-4);
    const float q = parameter ("eq3Q").getValue();
    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::pageUpKey)));
    EXPECT_NEAR (parameter ("eq3Q").getValue(), q + 0.04f, 0.002f);
    EXPECT_TRUE (display.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_NEAR (plainValue ("eq3Gain"), 0.0f, 1e-4);
    // Keys without a meaning here must be reported as unused, so that a parent or the host can
    // still act on them.
    EXPECT_FALSE (display.keyPressed (juce::KeyPress ('x')));

    // Moving a node of a switched-off EQ switches it on, as grabbing it does.
    setPlain ("eqOn", 0.0f);
    EXPECT_TRUE (display.getAccessibleValueText().endsWith (", post EQ off"));
    display.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (plainValue ("eqOn"), 1.0f);
}

TEST_F (ResponseDisplayTest, PaintsAtAnySizeWithAndWithoutSignal)
{
    const auto tone = sine (440.0, rate, 4096, 0.8f);
    processor.getOutputTap().push (tone.data(), 4096);
    display.updateSpectrum();
    setPlain ("eqOn", 1.0f);
    setBand (2, 750.0f, 15.0f, 8.0f);
    // The design size has margins of 36 by 40 in all. With those, a component of 36 by 40 has a
    // plot of no area, the smaller ones would have a negative one, and 40 by 44 leaves 4 by 4.
    for (auto [w, h] : { std::pair { 0, 0 }, { 3, 3 }, { 36, 40 }, { 40, 44 }, { 600, 278 }, { 2400, 1100 } })
    {
        display.setSize (w, h);
        // An image needs at least one pixel each way, even when the component has none.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        EXPECT_TRUE (std::isfinite (display.getNodePosition (2).x)) << w << "x" << h;
        // Nothing to drag on: no NaN may reach the parameters.
        drag (display, display.getNodePosition (2), { 1.0f, 1.0f });
        EXPECT_TRUE (std::isfinite (plainValue ("eq3Freq")));
        EXPECT_TRUE (std::isfinite (plainValue ("eq3Gain")));
    }
}

TEST_F (ResponseDisplayTest, RepaintsWhileSomethingMovesAndRestsWhenNothingDoes)
{
    EXPECT_TRUE (display.updateSpectrum()); // the first look always draws
    // Silence: the spectrum sinks towards its floor, then rests.
    int ticks = 1;
    // The limit of 200 ends the loop if the display never comes to rest; the checks after it then
    // fail instead of the test hanging.
    while (display.updateSpectrum() && ticks < 200)
        ++ticks;
    EXPECT_GT (ticks, 20);
    EXPECT_LT (ticks, 200);
    EXPECT_FALSE (display.updateSpectrum());

    setPlain ("cabHighCut", 6000.0f);
    // A changed cut draws exactly once: the next tick, with nothing new, must rest again.
    EXPECT_TRUE (display.updateSpectrum());
    EXPECT_FALSE (display.updateSpectrum());

    const auto tone = sine (1000.0, rate, 1024, 0.5f);
    processor.getOutputTap().push (tone.data(), 1024);
    EXPECT_TRUE (display.updateSpectrum());

    processor.prepareToPlay (44100.0, 512); // a new rate and a new cabinet curve
    // The count runs on from the first loop, so the limit of 400 covers both together.
    while (display.updateSpectrum() && ticks < 400)
        ++ticks;
    // The expected curve is a copy of the processor's, centred by the same function, so exact
    // equality can be asked for.
    EXPECT_EQ (display.getCabinetCurve(), [&] {
        auto c = processor.getCabResponse();
        centreOnMidBand (c);
        return c;
    }());
}

// Where the spectrum's outline crosses each drawn column, every second pixel
// of the plot from 20 Hz to 20 kHz, with -90 dB at the plot's bottom and
// 0 dB at its top.
static std::vector<float> spectrumOutline (const ResponseDisplay& display)
{
    const auto plot = display.getPlotArea();
    std::vector<float> tops;
    for (int column = 0; column <= (int) plot.getWidth(); column += 2)
    {
        const double f = 20.0 * std::pow (1000.0, column / (double) plot.getWidth());
        // At the design size -45 dB lies half way up, at y = 141. A level under -90 dB gives a
        // place below the plot, which is why the test clips to the plot before it compares.
        tops.push_back (plot.getBottom() - (display.spectrumLevelAt (f) + 90.0f) / 90.0f * plot.getHeight());
    }
    return tops;
}

// While audio plays, a tick asks for only the bands the spectrum moved in,
// a few rectangles, and they hold every stretch of the outline that moved,
// old and new place, with the pixel of edge smoothing around it.
TEST_F (ResponseDisplayTest, TicksRepaintOnlyWhereTheSpectrumMovedAndAllOfIt)
{
    // Declared after the display exists and destroyed before it, as the recorder must take its
    // image slot back from a living component.
    RepaintRecorder recorder (display);

    // A phrase of changing chords, each fading, 16 ms per tick at 48 kHz.
    const double notes[][3] { { 82.4, 123.5, 164.8 }, { 110.0, 164.8, 220.0 }, { 98.0, 146.8, 196.0 } };
    std::vector<float> tick (768);
    // The phases run on through ticks and chord changes, so the signal has no jumps that would
    // spread over the whole spectrum.
    double phase[3] {};
    const auto plot = display.getPlotArea();
    const auto plotArea = plot.toNearestIntEdges();
    int partialTicks = 0, movedStretches = 0;
    double askedArea = 0.0;
    // Taken before the first tick, so that the first comparison too has an old place to start
    // from.
    auto before = spectrumOutline (display);
    for (int t = 0; t < 180; ++t)
    {
        const auto& chord = notes[(t / 30) % 3];
        for (size_t i = 0; i < tick.size(); ++i)
        {
            // The envelope restarts with each chord, every 30 ticks, and falls to about 8 % by the
            // end of it. Rising and sinking outlines are thus both covered.
            const float envelope = std::exp (-(float) ((t % 30) * 768 + (int) i) / 9000.0f);
            float v = 0.0f;
            for (int k = 0; k < 3; ++k)
            {
                phase[k] += 2.0 * 3.14159265358979 * chord[k] / rate;
                v += (float) std::sin (phase[k]) + 0.3f * (float) std::sin (3.0 * phase[k]);
            }
            // Three notes of at most 1.3 each, times 0.2, stay under 0.78, so the signal never
            // reaches full scale.
            tick[i] = 0.2f * envelope * v;
        }
        processor.getOutputTap().push (tick.data(), (int) tick.size());
        if (t == 100)
            setBand (1, 300.0f, 6.0f, 1.0f); // the curves move: the whole display
        // On these two ticks the whole display may be asked for, so they are left out of the
        // limits on number and area, though not out of the coverage check.
        const bool wholeDisplay = t == 0 || t == 100;
        display.updateSpectrum();

        const auto& asked = recorder.asked();
        const auto after = spectrumOutline (display);
        ASSERT_EQ (after.size(), before.size());
        for (size_t c = 0; c + 1 < after.size(); ++c)
        {
            // A stretch between two columns counts as moved if either of its ends did, since the
            // line drawn between them then moves too.
            if (before[c] == after[c] && before[c + 1] == after[c + 1])
                continue;
            ++movedStretches;
            const float x = plot.getX() + 2.0f * (float) c;
            const float top = std::min ({ before[c], before[c + 1], after[c], after[c + 1] });
            const float bottom = std::max ({ before[c], before[c + 1], after[c], after[c + 1] });
            // Rounded outwards and widened by a pixel above and below: an outline between y =
            // 100.4 and 103.2 needs rows 99 to 105.
            const auto stretch =
                juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (x), (int) std::floor (top) - 1,
                                                          (int) std::ceil (x + 2.0f), (int) std::ceil (bottom) + 1)
                    .getIntersection (plotArea);
            ASSERT_TRUE (asked.containsRectangle (stretch)) << "tick " << t << ", column " << c;
        }
        before = after;

        if (! wholeDisplay && ! asked.isEmpty())
        {
            ++partialTicks;
            EXPECT_LE (asked.getNumRectangles(), 6) << "tick " << t;
            EXPECT_TRUE (plotArea.contains (asked.getBounds())) << "tick " << t;
            // A RectangleList keeps its rectangles from overlapping, so their areas can simply be
            // added.
            for (const auto& r : asked)
                askedArea += (double) r.getWidth() * r.getHeight();
        }
        // Cleared every tick, so an area asked for earlier cannot cover up one missing now.
        recorder.clear();
    }
    // These two counts make sure the checks in the loop really ran: at most 178 of the 180 ticks
    // can be partial ones.
    EXPECT_GT (partialTicks, 150);
    EXPECT_GT (movedStretches, 1000);
    const double plotPixels = (double) plotArea.getWidth() * plotArea.getHeight();
    // On average a partial tick has to stay under half of the plot, 67116 of its 134232 pixels.
    EXPECT_LT (askedArea / partialTicks, 0.5 * plotPixels);
}
