#pragma once
// The round on/off switch in a section's header, with a lamp in the
// section's accent colour.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class PowerButton : public juce::ToggleButton
{
public:
    explicit PowerButton (juce::Colour ledColour);
    ~PowerButton() override;

    juce::Colour getLedColour() const noexcept { return ledColour; }

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Space toggles as well as Enter.
    bool keyPressed (const juce::KeyPress&) override;
    // A right-click opens the switch's MIDI menu instead of switching it.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool pressOpenedMenu = false;
    juce::Colour ledColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerButton)
};

} // namespace vrig
