#pragma once
// The slider inside a knob or fader. It takes the keys of KeyboardSteps.h,
// each press one host gesture, and has its owner repaint when the value
// changes (the owner draws the value text) and when focus comes or goes (the
// owner draws the focus outline). onValueChange stays free for the owner's
// owner.
#include "editor/CachedBackground.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vrig
{

class ControlSlider : public juce::Slider
{
public:
    ControlSlider();

    // Binds the slider to its parameter: the attachment, the value a
    // double-click or Alt-click resets to, the screen reader's title and the
    // tooltip. Without such a parameter the slider stays free, titled
    // fallbackTitle, and the result is null.
    std::unique_ptr<juce::SliderParameterAttachment> attachTo (juce::AudioProcessorValueTreeState& state,
                                                               const juce::String& parameterId,
                                                               const juce::String& fallbackTitle);

    // The tooltip is also the screen reader's help text.
    void setTooltipAndHelp (const juce::String& text);

    // True while the slider holds the focus and got it from the keyboard,
    // so a mouse click on a knob does not leave an outline behind.
    bool showsFocusOutline() const noexcept { return focusFromKeyboard && hasKeyboardFocus (false); }

    // Arrows step by what the display shows or 1 % of the travel, Shift and
    // Page Up/Down by 10 %, Home/End go to the ends; the host records each
    // press as one gesture, as it does a drag.
    bool keyPressed (const juce::KeyPress&) override;
    // A right-click opens the control's MIDI menu instead of moving it.
    void mouseDown (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    void valueChanged() override;
    // A knob is redrawn from an image until its value, colour or enablement
    // changes; its face is dozens of gradients and strokes.
    void paint (juce::Graphics&) override;

private:
    bool focusFromKeyboard = false;
    CachedBackground face;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlSlider)
};

} // namespace vrig
