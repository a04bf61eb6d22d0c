#pragma once
// MIDI learn in the editor: each control's right-click menu ("MIDI Learn",
// "Forget MIDI"), the badges drawn over the controls that follow a MIDI
// controller or wait to learn one, and the list of every binding, each of
// which can be removed. The bindings themselves live in the processor's
// MidiControl; this only shows and edits them, on the message thread.
#include "shell/MidiControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace vrig
{

class MidiLearn : public juce::Component
{
public:
    // findControl gives the control of a parameter ID (null when there is
    // none); the overlay is laid over the component that holds them all.
    MidiLearn (MidiControl&, juce::AudioProcessor&, std::function<juce::Component*(const juce::String&)> findControl);

    // Called by a control on a mouse press: a right-click (Ctrl-click on a Mac)
    // on a control bound to a parameter opens that parameter's menu, and
    // the control then ignores the press. False for any other press.
    static bool handlesClick (juce::Component& control, const juce::MouseEvent&);

    // The parameter's menu; its items change the bindings when chosen.
    juce::PopupMenu menuFor (const juce::String& parameterId);
    // Every binding, each item removing its own, for the header's MIDI button.
    juce::PopupMenu bindingsMenu();
    // Item texts, for the menus above and for screen readers.
    juce::String describeBinding (const MidiMapping&) const;

    struct Badge
    {
        juce::String parameterId, text; // "CC 7", or "LEARN" while waiting
        juce::Rectangle<int> bounds;    // in the overlay's coordinates
        bool learning = false;
    };
    // The badges of the controls showing now.
    const std::vector<Badge>& getBadges() const noexcept { return badges; }

    // The editor's tick: follows the bindings and the page shown.
    void refresh();

    void paint (juce::Graphics&) override;

private:
    std::vector<Badge> currentBadges();
    juce::String parameterName (const juce::String& parameterId) const;
    juce::Component* findOwnControl (juce::Component& clicked) const;

    MidiControl& midi;
    juce::AudioProcessor& processor;
    std::function<juce::Component*(const juce::String&)> findControl;
    std::vector<Badge> badges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearn)
};

} // namespace vrig
