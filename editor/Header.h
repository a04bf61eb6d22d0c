#pragma once
// The header's controls, left to right: the preset bar (previous, the
// selector, next, SAVE), UNDO and REDO, the A | B compare with its copies,
// MIDI (the list of controller bindings) and TUNER. The brand and the status
// line around it are the main panel's drawing.
#include "editor/CompareButtons.h"
#include "editor/HistoryButtons.h"
#include "editor/PresetBar.h"

#include <functional>

namespace vrig
{

class Header : public juce::Component
{
public:
    explicit Header (RigmontProcessor&);

    // The menu the MIDI button shows (the panel's list of bindings).
    std::function<juce::PopupMenu()> midiMenu;

    // The editor's tick: follows the presets, the history, the compare and the tuner switch.
    void refresh();

    PresetBar& getPresetBar() noexcept { return presetBar; }
    HistoryButtons& getHistoryButtons() noexcept { return historyButtons; }
    CompareButtons& getCompareButtons() noexcept { return compareButtons; }
    PillButton& getMidiButton() noexcept { return midiButton; }
    PillButton& getTunerButton() noexcept { return tunerButton; }

    // Widths in panel pixels, in order, and the gap between the groups.
    static constexpr int presetBarWidth = 334, historyWidth = 108, compareWidth = 146, midiWidth = 50, tunerWidth = 76,
                         groupGap = 12;
    static constexpr int width = presetBarWidth + historyWidth + compareWidth + midiWidth + tunerWidth + 4 * groupGap;

    void resized() override;

private:
    RigmontProcessor& processor;
    PresetBar presetBar;
    HistoryButtons historyButtons;
    CompareButtons compareButtons;
    PillButton midiButton { "MIDI", Palette::blue };
    PillButton tunerButton { "TUNER", Palette::red };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};

} // namespace vrig
