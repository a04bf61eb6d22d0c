#pragma once
// The header's A/B compare: "A | B" lights the setting that sounds and
// switches the whole rig to the other; A→B and B→A copy one setting over the
// other. Each is an undoable step.
#include "editor/Palette.h"
#include "editor/PillButton.h"

namespace vrig
{

class AbCompare;

class CompareButtons : public juce::Component
{
public:
    explicit CompareButtons (AbCompare&);

    // The editor's tick: follows which setting sounds (undo may switch it).
    void refresh();

    PillButton& getSettingButton (int setting) noexcept { return setting == 0 ? aButton : bButton; }
    PillButton& getCopyButton (int from) noexcept { return from == 0 ? aToB : bToA; }

    void resized() override;

private:
    AbCompare& compare;
    PillButton aButton { "A", Palette::violet };
    PillButton bButton { "B", Palette::violet };
    PillButton aToB { juce::String::fromUTF8 ("A\xe2\x86\x92"
                                              "B"),
                      Palette::violet };
    PillButton bToA { juce::String::fromUTF8 ("B\xe2\x86\x92"
                                              "A"),
                      Palette::violet };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareButtons)
};

} // namespace vrig
