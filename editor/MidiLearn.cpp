/*
 * Lets a control be bound to a MIDI controller from its context menu and draws a badge on each
 * visible bound control. A click goes through handlesClick, which finds the overlay among the
 * control's ancestors and opens the menu, whose choices go to MidiControl. The bindings themselves
 * live there; this class keeps just the badges last drawn. refresh compares them with the current
 * state, so it has to be called repeatedly for changes to show, while paint draws the stored
 * badges alone.
 */
#include "editor/MidiLearn.h"

#include "editor/Palette.h"

namespace vrig
{
namespace
{
constexpr int badgeWidth = 38, badgeHeight = 13;

// Visible up to the panel: the page shown (a window need not be open, as
// for a picture of the editor).
bool visibleWithin (const juce::Component& control, const juce::Component* panel)
{
    for (auto* c = &control; c != panel; c = c->getParentComponent())
        if (c == nullptr || ! c->isVisible())
            return false;
    return true;
}
} // namespace

MidiLearn::MidiLearn (MidiControl& m, juce::AudioProcessor& p,
                      std::function<juce::Component*(const juce::String&)> find)
    : midi (m), processor (p), findControl (std::move (find))
{
    // The overlay lies over the cards, so clicks must pass through it to the controls.
    setInterceptsMouseClicks (false, false);
    setAccessible (false); // each control says its own binding in its menu
}

// Returns true only when the menu was opened; on false the caller still has the click to handle.
// The overlay is searched for among the direct children of each ancestor, nearest first, so
// controls need no pointer to it.
bool MidiLearn::handlesClick (juce::Component& control, const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return false;
    for (auto* ancestor = control.getParentComponent(); ancestor != nullptr; ancestor = ancestor->getParentComponent())
        for (auto* child : ancestor->getChildren())
            if (auto* learn = dynamic_cast<MidiLearn*> (child))
            {
                auto* own = learn->findOwnControl (control);
                if (own == nullptr)
                    return false;
                learn->menuFor (own->getComponentID())
                    .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&control));
                return true;
            }
    return false;
}

// A click may land on an inner part of a control, so this climbs until an ID resolves to the very
// component that carries it. An ID that findControl does not know, or maps to another component,
// is passed over.
juce::Component* MidiLearn::findOwnControl (juce::Component& clicked) const
{
    for (auto* c = &clicked; c != nullptr; c = c->getParentComponent())
        if (const auto& id = c->getComponentID(); id.isNotEmpty() && findControl (id) == c)
            return c;
    return nullptr;
}

juce::PopupMenu MidiLearn::menuFor (const juce::String& parameterId)
{
    juce::PopupMenu menu;
    // The menu is shown asynchronously and can outlive this component, so each action checks a
    // safe pointer before it touches midi.
    const juce::Component::SafePointer<MidiLearn> self (this);
    const int controller = midi.controllerFor (parameterId);
    if (midi.getLearningParameter() == parameterId)
        menu.addItem ("Cancel MIDI Learn", [self] {
            if (self != nullptr)
                self->midi.stopLearning();
        });
    else
        menu.addItem (controller >= 0 ? "MIDI Learn (replaces CC " + juce::String (controller) + ")" : "MIDI Learn",
                      [self, parameterId] {
                          if (self != nullptr)
                              self->midi.startLearning (parameterId);
                      });
    // Stays in the menu without a binding, but disabled; a negative controller number means there
    // is none.
    menu.addItem (controller >= 0 ? "Forget MIDI (CC " + juce::String (controller) + ")" : "Forget MIDI",
                  controller >= 0, false, [self, parameterId] {
                      if (self != nullptr)
                          self->midi.forget (parameterId);
                  });
    return menu;
}

juce::PopupMenu MidiLearn::bindingsMenu()
{
    juce::PopupMenu menu;
    const juce::Component::SafePointer<MidiLearn> self (this);
    menu.addSectionHeader ("MIDI controllers (click one to remove it)");
    if (midi.getMappings().empty())
        menu.addItem ("None yet: right-click a control and choose MIDI Learn", false, false, [] {});
    // Captures its own copy of the ID, because the action runs after the loop, when the mapping
    // may be gone.
    for (const auto& mapping : midi.getMappings())
        menu.addItem (describeBinding (mapping), [self, id = mapping.parameterId] {
            if (self != nullptr)
                self->midi.forget (id);
        });
    menu.addSectionHeader ("Program changes");
    menu.addItem ("Program change n chooses preset n + 1 of the preset menu", false, false, [] {});
    return menu;
}

juce::String MidiLearn::describeBinding (const MidiMapping& mapping) const
{
    return "CC " + juce::String (mapping.controller) + juce::String::fromUTF8 (" \xe2\x86\x92 ")
        + parameterName (mapping.parameterId);
}

juce::String MidiLearn::parameterName (const juce::String& parameterId) const
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->paramID == parameterId)
            return ranged->getName (64);
    // Falls back to the ID, so a binding whose parameter is not found can still be listed and
    // removed.
    return parameterId;
}

std::vector<MidiLearn::Badge> MidiLearn::currentBadges()
{
    std::vector<Badge> result;
    const auto add = [&] (const juce::String& id, const juce::String& text, bool learning) {
        auto* control = findControl (id);
        if (control == nullptr || getParentComponent() == nullptr || ! visibleWithin (*control, getParentComponent()))
            return;
        // Converts from the control's coordinates to the overlay's, as the control may be nested
        // in a section. An area ending at x 300 with its top at 50 gets a badge at (262, 50).
        const auto area = getLocalArea (control, control->getLocalBounds());
        result.push_back (
            { id, text, { area.getRight() - badgeWidth, area.getY(), badgeWidth, badgeHeight }, learning });
    };
    // The parameter being learned is skipped here, or its old CC badge would be drawn under LEARN
    // in the same place.
    for (const auto& mapping : midi.getMappings())
        if (mapping.parameterId != midi.getLearningParameter())
            add (mapping.parameterId, "CC " + juce::String (mapping.controller), false);
    if (midi.getLearningParameter().isNotEmpty())
        add (midi.getLearningParameter(), "LEARN", true);
    return result;
}

void MidiLearn::refresh()
{
    auto now = currentBadges();
    // The learning flag needs no comparison, since the text LEARN already tells the two kinds
    // apart.
    const auto same = [] (const Badge& a, const Badge& b) {
        return a.parameterId == b.parameterId && a.text == b.text && a.bounds == b.bounds;
    };
    if (std::equal (now.begin(), now.end(), badges.begin(), badges.end(), same))
        return;
    // The old places must be repainted before the list is replaced, or a badge that moved or
    // vanished would leave its picture behind.
    for (const auto& badge : badges)
        repaint (badge.bounds);
    badges = std::move (now);
    for (const auto& badge : badges)
        repaint (badge.bounds);
}

void MidiLearn::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    for (const auto& badge : badges)
    {
        // Half a pixel inwards keeps the 1-pixel outline within the badge's bounds, the only area
        // refresh repaints.
        const auto r = badge.bounds.toFloat().reduced (0.5f);
        const auto colour = badge.learning ? Palette::red : Palette::teal;
        g.setColour (Palette::well.withAlpha (0.85f));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (colour);
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.drawText (badge.text, badge.bounds, juce::Justification::centred, false);
    }
}

} // namespace vrig
