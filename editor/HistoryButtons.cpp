/*
 * Drives the two history buttons from EditHistory, which holds all the state. A click runs the
 * step and refreshes at once, without waiting for the next tick.
 */
#include "editor/HistoryButtons.h"

#include "shell/EditHistory.h"

namespace vrig
{
namespace
{
// What a button says it does, from the step's name.
juce::String describe (const char* verb, const juce::String& step, const char* nothing)
{
    return step.isNotEmpty() ? juce::String (verb) + " " + step : juce::String (nothing);
}

void show (juce::Button& button, bool possible, const juce::String& text)
{
    // Called on every refresh, so each property is written only when it differs; the title stands
    // for the tooltip too, as the two are set together.
    if (button.isEnabled() != possible)
        button.setEnabled (possible);
    if (button.getTitle() != text)
    {
        button.setTitle (text);
        button.setTooltip (text);
    }
}
} // namespace

HistoryButtons::HistoryButtons (EditHistory& h) : history (h)
{
    setTitle ("Undo and redo");
    undoButton.setComponentID ("UNDO");
    redoButton.setComponentID ("REDO");
    undoButton.onClick = [this] {
        history.undo();
        refresh();
    };
    redoButton.onClick = [this] {
        history.redo();
        refresh();
    };
    for (auto* button : { &undoButton, &redoButton })
        addAndMakeVisible (*button);
    refresh();
}

void HistoryButtons::refresh()
{
    show (undoButton, history.canUndo(), describe ("Undo", history.getUndoDescription(), "Nothing to undo"));
    show (redoButton, history.canRedo(), describe ("Redo", history.getRedoDescription(), "Nothing to redo"));
}

void HistoryButtons::resized()
{
    auto area = getLocalBounds();
    const int gap = 4, each = (area.getWidth() - gap) / 2;
    undoButton.setBounds (area.removeFromLeft (each));
    // Taken from the right, so an odd pixel widens the gap: width 107 gives two buttons of 51 and
    // a gap of 5.
    redoButton.setBounds (area.removeFromRight (each));
}

} // namespace vrig
