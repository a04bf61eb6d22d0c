#pragma once
// A rounded text button that lights in its own colour when on.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class PillButton : public juce::TextButton
{
public:
    PillButton (const juce::String& buttonText, juce::Colour onColour);

    // Space presses the button as well as Enter.
    bool keyPressed (const juce::KeyPress&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};

} // namespace vrig
