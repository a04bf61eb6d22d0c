#pragma once
// The chromatic tuner's screen: the note the input plays, its frequency and
// its deviation on a needle scale, whether the output is muted for tuning,
// and what the selected amp model is. The analysis runs here, on the
// editor's tick, from the samples the processor queues in its input tap.
#include "editor/CachedBackground.h"
#include "editor/DisplayAccessibility.h"
#include "editor/TunerAnalysis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace vrig
{

class RigmontProcessor;

class TunerPanel : public juce::Component, public juce::SettableTooltipClient, public SpokenState
{
public:
    explicit TunerPanel (RigmontProcessor& processor);
    ~TunerPanel() override;

    // Where each part of the screen goes, for a panel of the given size. Rows
    // that do not fit shrink to nothing, never below the panel's bottom.
    struct Layout
    {
        juce::Rectangle<int> header, noteName, readout, scale, divider;
        juce::Rectangle<int> ampKind, ampName, ampReference, ampDescription;
    };
    static Layout layoutFor (int width, int height);

    // Note colour: in tune, close, or off; dim when no note is found.
    static juce::Colour noteColour (bool found, float cents);
    static juce::String readoutText (bool found, float frequency, float cents);
    // Centre of the needle on the scale, pinned to its ends beyond 50 cents.
    static float needleX (juce::Rectangle<int> scale, float cents);

    // One tick of the editor: drains the input tap and repaints when what the
    // screen shows changed. True when it asked for a repaint.
    bool tunerUpdate();

    const TunerAnalysis& getAnalysis() const noexcept { return analysis; }
    bool hasNote() const noexcept { return analysis.hasReading(); }
    juce::String getNoteText() const;
    juce::String getReadoutText() const;
    juce::Colour getNoteColour() const;
    // The needle's bounds in the panel; empty while no note is found.
    juce::Rectangle<float> getNeedleBounds() const;
    bool showsOutputMuted() const;
    int getAmpModel() const;
    // The amp description's four lines: the model's, or the playing capture's
    // metadata (name, modelled gear, tone type) where its file gives them.
    struct AmpText
    {
        juce::String kind, name, reference, description;
    };
    AmpText getAmpText() const;
    // What a screen reader says: "A4, +2 cents" or "no note".
    juce::String getAccessibleValueText() const override;
    // The longer note beside it: the mute and the amp model.
    juce::String getAmpDescription() const;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    void paintStatic (juce::Graphics&, const Layout&);
    // Where the reading is drawn: the header, the note row and the scale.
    juce::Rectangle<int> readingArea() const;

    RigmontProcessor& processor;
    std::atomic<float>* ampModelValue = nullptr;
    TunerAnalysis analysis;
    CachedBackground screen, bezel;
    juce::String shownState, shownAmp, announced;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TunerPanel)
};

} // namespace vrig
