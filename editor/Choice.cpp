/*
 * Binds a drop-down to one parameter of the state and makes it readable to screen readers. The
 * constructor fills the list, then creates the attachment, which keeps the selection and the
 * parameter in step both ways. The wrapper draws only the caption and is hidden from
 * accessibility, while the inner box supplies its own handler and offers each press to MIDI learn
 * first.
 */
#include "editor/Choice.h"

#include "editor/DrawingHelpers.h"
#include "editor/MidiLearn.h"
#include "editor/Palette.h"
#include "editor/ParameterLookup.h"

namespace vrig
{

namespace
{
class ChoiceAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ChoiceAccessibilityHandler (juce::ComboBox& box)
        : AccessibilityHandler (box, juce::AccessibilityRole::comboBox,
                                juce::AccessibilityActions()
                                    .addAction (juce::AccessibilityActionType::press, [&box] { box.showPopup(); })
                                    .addAction (juce::AccessibilityActionType::showMenu, [&box] { box.showPopup(); }),
                                { std::make_unique<SelectedItem> (box) }),
          comboBox (box)
    {}

    // Expanded or collapsed is worked out from the popup on every query, so no separate flag can
    // go stale.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = AccessibilityHandler::getCurrentState().withExpandable();
        return comboBox.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getHelp() const override { return comboBox.getTooltip(); }

private:
    class SelectedItem : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit SelectedItem (juce::ComboBox& box) : comboBox (box) {}

        // The value is read-only, so the setter below does nothing; a selection is made through
        // the popup that the press and showMenu actions open.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return comboBox.getText(); }
        void setValueAsString (const juce::String&) override {}

    private:
        juce::ComboBox& comboBox;
    };

    juce::ComboBox& comboBox;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> Choice::Box::createAccessibilityHandler()
{
    return std::make_unique<ChoiceAccessibilityHandler> (*this);
}

Choice::Choice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                const juce::String& labelText)
    : label (labelText)
{
    comboBox.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (comboBox);

    if (auto* parameter = findParameter (&state, parameterId))
    {
        // Item ids start at 1 because a combo box reserves 0 for no selection. The list must be
        // filled before the attachment exists, since that selects the current value at once and
        // needs the items to be there.
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            comboBox.addItemList (choice->choices, 1);

        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, comboBox, state.undoManager);
        comboBox.setTitle (parameter->getName (64));
        setTooltip (parameter->getName (64));
    }
    else
    {
        comboBox.setTitle (labelText);
    }
}

// The attachment unregisters itself from the box as it is destroyed, so it must go while the box
// is still alive.
Choice::~Choice() { attachment.reset(); }

void Choice::setTooltip (const juce::String& text) { comboBox.setTooltip (text); }

void Choice::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto labelStrip = label.isNotEmpty() ? juce::jmin (h, 15) : 0;
    const auto boxHeight = juce::jmin (h - labelStrip, 24);
    // Centres the box in the space under the caption: with a caption and a height of 50, the strip
    // takes 15, the box 24, and y is 15 + 11 / 2 = 20.
    comboBox.setBounds (0, labelStrip + (h - labelStrip - boxHeight) / 2, w, boxHeight);
}

void Choice::paint (juce::Graphics& g)
{
    if (label.isEmpty())
        return;

    g.setColour (Palette::orange.withAlpha ((juce::uint8) 230));
    g.setFont (boldFont (10.5f, 0.02f));
    g.drawFittedText (label.toUpperCase(), 0, 0, getWidth(), juce::jmin (getHeight(), 14), juce::Justification::centred,
                      1, 0.6f);
}

std::unique_ptr<juce::AccessibilityHandler> Choice::createAccessibilityHandler()
{
    return createIgnoredAccessibilityHandler (*this);
}

void Choice::Box::mouseDown (const juce::MouseEvent& e)
{
    // A press that MIDI learn takes stops here, so the popup doesn't open as well.
    if (! MidiLearn::handlesClick (*this, e))
        juce::ComboBox::mouseDown (e);
}

} // namespace vrig
