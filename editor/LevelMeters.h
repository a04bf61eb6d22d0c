#pragma once
// Input level, output level and gain reduction as three segmented meters.
// Levels fall at a fixed rate between peaks and each level meter holds its
// last peak for a second, so short transients stay readable.
#include "editor/DisplayAccessibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace vrig
{

class LevelMeters : public juce::Component, public juce::SettableTooltipClient, public SpokenState
{
public:
    enum Meter
    {
        input = 0,
        output = 1,
        reduction = 2
    };
    static constexpr int numMeters = 3;
    static constexpr int holdTicks = 60;      // one second at the editor's tick
    static constexpr float floorDb = -100.0f; // what silence reads as

    LevelMeters();
    ~LevelMeters() override;

    // One tick: linear peaks since the last tick and the gain reduction in dB.
    // Repaints when a lit segment changed.
    void update (float inPeak, float outPeak, float gainReduction);

    float getLevel (int meter) const noexcept;
    float getHold (int meter) const noexcept;

    // Where each meter goes in a strip of the given size.
    static std::array<juce::Rectangle<int>, numMeters> meterAreas (int width, int height);
    static int segmentCount (int meterHeight);

    struct Segment
    {
        juce::Rectangle<float> bounds;
        juce::Colour colour; // full colour, lit or not
        bool lit = false;
    };
    // Segment i of a meter (0 is the bottom of a level meter and the top of
    // the reduction meter), as the current readings light it.
    Segment getSegment (int meter, int index) const;

    // What a screen reader says: "Input -12 dB, output -6 dB, gain reduction 3 dB".
    juce::String getAccessibleValueText() const override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    // Repaints and tells screen readers when what the meters show changed.
    void refresh();
    // 0..1 of the meter's scale that the level fills, and the hold segment (or -1).
    float fillFraction (int meter) const noexcept;
    int holdSegment (int meter, int count) const noexcept;
    int litCount (int meter, int count) const noexcept;

    // Dark until audio arrives: a meter never shows a level nothing played.
    std::array<float, 2> levels { floorDb, floorDb }, holds { floorDb, floorDb };
    std::array<int, 2> holdAges { 0, 0 };
    float reductionLevel = 0.0f;
    std::array<int, numMeters * 2> shownSegments {};
    juce::String announced;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeters)
};

} // namespace vrig
