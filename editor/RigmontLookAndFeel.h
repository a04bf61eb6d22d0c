#pragma once
// How the framework's stock widgets look in the editor: dark brushed metal,
// recessed wells, machined knobs.
#include "editor/DrawingHelpers.h"
#include "editor/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class RigmontLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RigmontLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The measures of a knob drawn in a width x height box.
    struct RotaryGeometry
    {
        float outerRadius = 0.0f, tickLength = 0.0f, arcRadius = 0.0f, arcWidth = 0.0f, bodyRadius = 0.0f;
        int gripLines = 0;

        // Small knobs show only their scale and arc.
        bool hasBody() const noexcept { return bodyRadius >= 4.0f; }
    };

    static RotaryGeometry rotaryGeometry (int width, int height) noexcept;

    // Where a slider's value arc starts, as a proportion of its travel: the
    // start, or for a bipolar control ("bipolar" property) its zero when the
    // range runs from below zero to above it (0 dB on a -24..+12 dB knob),
    // otherwise the middle (a tone knob's flat setting).
    static float arcOrigin (juce::Slider&);
    // The angles the value arc spans, from its origin to the current value,
    // lower angle first.
    static juce::Range<float> valueArc (float startAngle, float endAngle, float proportion,
                                        float originProportion) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigmontLookAndFeel)
};

} // namespace vrig
