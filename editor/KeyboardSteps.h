#pragma once
// How far a key press moves a continuous control, shared by the knobs, the
// faders and the speaker view. An arrow press moves the value by one step
// of its displayed resolution or by 1 % of the control's travel, whichever
// is larger, so every press shows; Shift with an arrow, or Page Up/Down,
// moves 10 % of the travel; Home and End go to the ends. The travel is the
// control's own, from one end of its normalised range to the other, so a
// skewed frequency knob moves as far per press at both ends of its sweep.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vrig
{

struct KeyStep
{
    enum Kind
    {
        none,
        byFraction,
        toStart,
        toEnd
    };

    Kind kind = none;
    int direction = 0;     // +1 raises the value, -1 lowers it (byFraction only)
    double fraction = 0.0; // of the travel (byFraction only)

    static constexpr double arrowFraction = 0.01;
    static constexpr double bigFraction = 0.1;
};

// The step a key asks for: Up/Right raise and Down/Left lower by 1 %, by 10 %
// with Shift; Page Up/Down raise and lower by 10 %; Home and End go to the
// start and the end. Any other key, and any key held with Ctrl, Alt or Cmd
// (those belong to other commands), asks for none.
KeyStep keyStepFor (const juce::KeyPress& key);

// The smallest change a value text shows, in the value's own units: 0.1 for
// "+2.5 dB", 1 for "80 ms" or "Cone 45%", 10 for "1.50 kHz". 0 when the text
// holds no number ("Off", "Cap centre").
double displayedResolution (const juce::String& text);

// Where one key step takes a value, snapped to a legal value of the range.
// Arrow steps land on values the display shows exactly, never move less
// than one displayed step or 1 % of the travel, and always move at least
// one interval unless the value is already at that end.
double keyStepTarget (const juce::NormalisableRange<double>& range, const std::function<juce::String (double)>& textOf,
                      double current, const KeyStep& step);

// The same for a parameter: the value in its own units after the step.
double keyStepTarget (const juce::RangedAudioParameter& parameter, const KeyStep& step);

} // namespace vrig
