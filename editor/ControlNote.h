#pragma once
// A short note beside the control the player just used: what became of the
// file they chose (loaded, refused and why) or of the preset they saved or
// picked. It points at the control, stays long enough to read its words,
// waits while the mouse is over it, and goes at a click. The main panel's
// tick drives it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class ControlNote : public juce::Component
{
public:
    ControlNote();

    // Shows the text next to `control` (a rectangle in the parent's
    // coordinates): under it when there is room inside `area`, else above.
    void show (const juce::String& text, juce::Rectangle<int> control, juce::Rectangle<int> area);
    void dismiss();
    // One tick of the editor's timer: counts down, fades over the last
    // ticks, then hides.
    void tick();

    // How long a text stays: a second and a half to find it, then about
    // 15 characters a second, at least 4 s and at most 12 s, at 60 ticks a second.
    static int ticksToRead (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }
    int getTicksLeft() const noexcept { return ticksLeft; }
    juce::StringArray getLines() const { return lines; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::String text;
    juce::StringArray lines;
    int ticksLeft = 0;
    bool pointsUp = true; // the note sits under its control
    float arrowX = 0.0f;
    bool paused = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlNote)
};

} // namespace vrig
