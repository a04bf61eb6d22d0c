/*
 * Builds the row of header controls, wires the MIDI and tuner buttons to the processor and the
 * panel's menu, and lays the groups out from the left. State flows both ways: clicks write to the
 * processor, and refresh() reads it back so that changes made elsewhere show up.
 */
#include "editor/Header.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{

Header::Header (RigmontProcessor& p)
    : processor (p), presetBar (p), historyButtons (p.getEditHistory()), compareButtons (p.getCompare())
{
    setComponentID ("Header");
    setFocusContainerType (FocusContainerType::focusContainer);

    midiButton.setComponentID ("MIDI");
    midiButton.setTitle ("MIDI controllers");
    midiButton.setTooltip ("The MIDI controllers bound to controls (right-click a control for MIDI Learn); choose one "
                           "to remove it");
    midiButton.onClick = [this] {
        // The menu is built anew at each click, so it can list the bindings of that moment; with
        // no midiMenu set, a click does nothing.
        if (midiMenu != nullptr)
            midiMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiButton));
    };

    tunerButton.setComponentID ("TUNER");
    tunerButton.setTooltip ("Mute the output while tuning (the tuner always listens to the input)");
    tunerButton.setClickingTogglesState (true);
    // The button has already flipped its toggle when onClick runs, so this passes on the new
    // state.
    tunerButton.onClick = [this] { processor.setTunerMuted (tunerButton.getToggleState()); };

    // Tab walks them as they stand.
    int order = 1;
    for (auto* c : std::initializer_list<juce::Component*> { &presetBar, &historyButtons, &compareButtons, &midiButton,
                                                             &tunerButton })
    {
        addAndMakeVisible (c);
        c->setExplicitFocusOrder (order++);
    }
}

void Header::refresh()
{
    presetBar.refresh();
    historyButtons.refresh();
    compareButtons.refresh();
    // Sent without notification, so following the processor does not write the value back to it.
    tunerButton.setToggleState (processor.isTunerMuted(), juce::dontSendNotification);
}

void Header::resized()
{
    auto area = getLocalBounds();
    for (auto [component, w] : { std::pair<juce::Component*, int> { &presetBar, presetBarWidth },
                                 { &historyButtons, historyWidth },
                                 { &compareButtons, compareWidth },
                                 { &midiButton, midiWidth },
                                 { &tunerButton, tunerWidth } })
    {
        // At the full width of 762 the groups start at 0, 346, 466, 624 and 686; the gap removed
        // after the last one finds nothing left.
        component->setBounds (area.removeFromLeft (w));
        area.removeFromLeft (groupGap);
    }
}

} // namespace vrig
