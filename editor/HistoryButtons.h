#pragma once
// The header's UNDO and REDO: they take back or bring back the player's last
// step, and their tooltips and screen-reader names say which ("Undo Amp
// Gain"); greyed out when there is nothing to take back.
#include "editor/Palette.h"
#include "editor/PillButton.h"

namespace vrig
{

class EditHistory;

class HistoryButtons : public juce::Component
{
public:
    explicit HistoryButtons (EditHistory&);

    // The editor's tick: follows the history.
    void refresh();

    PillButton& getUndoButton() noexcept { return undoButton; }
    PillButton& getRedoButton() noexcept { return redoButton; }

    void resized() override;

private:
    EditHistory& history;
    PillButton undoButton { "UNDO", Palette::amber };
    PillButton redoButton { "REDO", Palette::amber };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryButtons)
};

} // namespace vrig
