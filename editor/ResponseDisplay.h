#pragma once
// The tone screen: a live spectrum of the output with the amp's, the
// cabinet's and the post EQ's frequency responses drawn over it. The post
// EQ's five bands are nodes to drag (frequency and gain), scroll (Q) and
// double-click (gain back to its default). The display keeps no parameter
// values of its own: it reads and writes the parameters only.
#include "editor/CachedBackground.h"
#include "editor/DisplayAccessibility.h"
#include "editor/FocusOutline.h"
#include "editor/ResponseCurves.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace vrig
{

class RigmontProcessor;

class ResponseDisplay : public juce::Component, public juce::SettableTooltipClient, public SpokenState
{
public:
    explicit ResponseDisplay (RigmontProcessor& processor);
    ~ResponseDisplay() override;

    static constexpr int numBands = 5;
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBins = fftSize / 2;

    // The user picked a band on the display.
    std::function<void (int band)> onBandSelected;

    void setSelectedBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }
    int getDragNode() const noexcept { return dragNode; }
    int getHoverNode() const noexcept { return hoverNode; }

    // The tick's step: drains the output tap, analyses the newest 4096
    // samples and picks up a new cabinet curve. Repaints, and returns true,
    // unless nothing drawn has changed: a spectrum at rest, the same cabinet
    // curve and the same parameters.
    bool updateSpectrum();
    // Smoothed bin levels in dB.
    const std::vector<float>& getSpectrum() const noexcept { return spectrum; }
    // The cabinet curve as drawn, relative to its mid-band level.
    const ResponseCurve& getCabinetCurve() const noexcept { return cabCurve; }

    // Geometry: the plot area, its axes and the nodes on it.
    juce::Rectangle<float> getPlotArea() const noexcept;
    float xForFrequency (double frequency) const noexcept;
    float yForDb (double db) const noexcept;
    juce::Point<float> getNodePosition (int band) const;
    // The first node within 10 pixels, or -1.
    int nodeAt (juce::Point<float> position) const;

    // The drawn levels at a frequency, for the current parameters.
    double ampCurveDb (double frequency);
    double cabinetCurveDb (double frequency);
    double postEqCurveDb (double frequency);
    // The spectrum's level drawn at a frequency: the larger of two
    // neighbouring bins, tilted by 4.5 dB per octave around 1 kHz, -90 ... 0.
    float spectrumLevelAt (double frequency) const noexcept;

    // What a screen reader says about the selected band.
    juce::String getAccessibleValueText() const override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics&) override;

    // Normalised Q change per wheel notch.
    static constexpr float wheelStep = 0.04f;

private:
    bool handleKey (const juce::KeyPress&);
    struct Band
    {
        juce::RangedAudioParameter* frequency = nullptr;
        juce::RangedAudioParameter* gain = nullptr;
        juce::RangedAudioParameter* q = nullptr;
    };

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    double plainValue (const juce::RangedAudioParameter&) const;
    bool isOn (const char* id) const;
    // Reads the parameters into the curves; done once per paint or query.
    void refreshCurves();
    // Returns how many samples it read.
    int readTap();
    // Returns the largest change of a bin in dB.
    float analyse();
    void copyCabinetCurve();
    // True when a parameter or the sample rate differs from the last look.
    bool parametersChanged();
    void switchEqOnIfOff();
    void endGestures();
    void valueChangedByUser();
    void changeQ (int band, float normalisedStep);
    void moveNodeByKey (int band, int frequencySteps, float gainStep);

    // The spectrum's outline at a drawn column (every second pixel of the
    // plot), in pixels from the component's top.
    float spectrumTopAt (int column, juce::Rectangle<float> plot) const noexcept;
    void spectrumTopsInto (std::vector<float>& tops) const;
    void rememberSpectrumTops();
    void repaintMovedSpectrum();

    // Everything but the spectrum, over the spectrum's gradient or not.
    void composePicture (juce::Graphics&, bool spectrumGradient);
    void drawScreenLayer (juce::Graphics&, bool spectrumGradient);
    void drawCurvesLayer (juce::Graphics&);
    void drawBezelLayer (juce::Graphics&);
    void traceSpectrum (juce::Rectangle<float> plot);
    void paintGrid (juce::Graphics&);
    void paintCurves (juce::Graphics&);
    void paintNodes (juce::Graphics&);
    void paintLegend (juce::Graphics&);

    RigmontProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    std::array<Band, numBands> bands;
    juce::RangedAudioParameter* eqOn = nullptr;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> ring, window, fftData, spectrum;
    int writeIndex = 0;
    bool spectrumAtRest = false;
    ResponseCurve cabCurve {};
    int cabVersion = -1;
    std::vector<float> seenParameters;
    double seenSampleRate = 0.0;

    EngineSettings settings;
    ResponseCurves curves;
    // Paths kept between paints so that their storage is reused.
    juce::Path spectrumPath, ampPath, cabinetPath, postEqPath, postEqArea;
    // The layers: the screen with its grid, the same under the spectrum's
    // gradient, the curves with the nodes, titles and legend, and the bezel.
    // Only the curves' layer changes with the settings; the others with the
    // size alone.
    CachedBackground screen, litScreen, overlay, bezel;
    // The layers composed, without and with the spectrum's gradient: while
    // audio plays only the spectrum's outline moves between them.
    CachedBackground withoutSpectrum { juce::Image::RGB }, withSpectrum { juce::Image::RGB };
    juce::int64 lastPaintKey = 0;
    // The screen's corners, where the panel behind shows through.
    juce::RectangleList<int> cornerSquares() const;
    juce::int64 overlayKey() const noexcept;
    // Where the spectrum's outline was asked to be drawn at each drawn
    // column: a tick repaints only the bands where it moved, at most a few.
    std::vector<float> spectrumTops, newTops;
    std::vector<juce::Rectangle<int>> movedBands;
    static constexpr size_t maxRepaintBands = 6;

    int selectedBand = 2;
    FocusOutline focusOutline;
    int dragNode = -1;
    int hoverNode = -1;
    bool gesturesOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResponseDisplay)
};

} // namespace vrig
