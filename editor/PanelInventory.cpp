/*
 * Walks the component tree under the main panel and flattens it into a list, which can then be
 * turned into JSON. One recursive walk does the work: it classifies each child by its class, lists
 * those it recognises and descends only into sections and the header's frames. A section comes
 * before its own controls, and every position is measured from the panel.
 */
#include "editor/PanelInventory.h"

#include "editor/ChainStrip.h"
#include "editor/DisplayAccessibility.h"
#include "editor/Choice.h"
#include "editor/Fader.h"
#include "editor/CaptureLoader.h"
#include "editor/IrLoader.h"
#include "editor/Knob.h"
#include "editor/LevelMeters.h"
#include "editor/MainPanel.h"
#include "editor/ParamPill.h"
#include "editor/PowerButton.h"
#include "editor/Header.h"
#include "editor/PresetBar.h"
#include "editor/ResponseDisplay.h"
#include "editor/SpeakerView.h"
#include "editor/TunerPanel.h"

namespace vrig
{
namespace
{
// Kind of a part; empty for framework pieces inside a widget.
juce::String kindOf (const juce::Component& c)
{
    if (dynamic_cast<const Section*> (&c) != nullptr)
        return "section";
    if (dynamic_cast<const Knob*> (&c) != nullptr)
        return "knob";
    if (dynamic_cast<const Fader*> (&c) != nullptr)
        return "fader";
    if (dynamic_cast<const Choice*> (&c) != nullptr)
        return "choice";
    if (dynamic_cast<const ParamPill*> (&c) != nullptr)
        return "pill";
    if (dynamic_cast<const PowerButton*> (&c) != nullptr)
        return "switch";
    // Has to follow the pill and switch tests: both classes derive from juce::Button and would be
    // reported as plain buttons here.
    if (dynamic_cast<const juce::Button*> (&c) != nullptr)
        return "button";
    if (dynamic_cast<const juce::ComboBox*> (&c) != nullptr)
        return "combo";
    if (dynamic_cast<const ChainStrip*> (&c) != nullptr || dynamic_cast<const SpeakerView*> (&c) != nullptr
        || dynamic_cast<const ResponseDisplay*> (&c) != nullptr || dynamic_cast<const TunerPanel*> (&c) != nullptr
        || dynamic_cast<const LevelMeters*> (&c) != nullptr || dynamic_cast<const IrLoader*> (&c) != nullptr
        || dynamic_cast<const CaptureLoader*> (&c) != nullptr)
        return "display";
    return {};
}

// parentShown carries visibility down the walk, since isVisible reads only a component's own flag:
// a visible knob in a hidden section is listed as not visible.
void collect (const MainPanel& panel, const juce::Component& parent, const juce::String& parentName, bool parentShown,
              std::vector<PanelItem>& items)
{
    for (auto* child : parent.getChildren())
    {
        // The header and its groups are frames around buttons and the
        // selector: those are listed as parts of the panel itself.
        if (dynamic_cast<const Header*> (child) != nullptr || dynamic_cast<const PresetBar*> (child) != nullptr
            || dynamic_cast<const HistoryButtons*> (child) != nullptr
            || dynamic_cast<const CompareButtons*> (child) != nullptr)
        {
            collect (panel, *child, parentName, parentShown && child->isVisible(), items);
            continue;
        }
        const auto kind = kindOf (*child);
        // An unrecognised child is skipped with everything inside it, so a new kind of container
        // needs a case in kindOf or above.
        if (kind.isEmpty())
            continue;

        PanelItem item;
        item.kind = kind;
        item.identifier = child->getComponentID();
        item.parent = parentName;
        // Converts through every level of nesting: with no transforms, a knob at (10, 20) in a
        // section at (100, 50) lands at (110, 70).
        item.bounds = panel.getLocalArea (child, child->getLocalBounds());
        item.visible = parentShown && child->isVisible();
        // Needs no counterpart to parentShown, because isEnabled already takes the parents into
        // account.
        item.enabled = child->isEnabled();
        // Borrowed from the panel, so the pointer is good only while that component lives.
        item.component = child;
        if (auto* spoken = dynamic_cast<const SpokenState*> (child))
            item.state = spoken->getAccessibleValueText();
        // Copied, not moved: the recursion below still reads the item's identifier and visibility.
        items.push_back (item);

        // Sections hold controls; the controls' own insides are not listed.
        if (kind == "section")
            collect (panel, *child, item.identifier, item.visible, items);
    }
}
} // namespace

std::vector<PanelItem> listPanelItems (const MainPanel& panel)
{
    std::vector<PanelItem> items;
    collect (panel, panel, {}, true, items);
    return items;
}

// Empty section and state are left out instead of written as empty strings, so readers must accept
// missing keys.
juce::var panelItemsToJson (const std::vector<PanelItem>& items)
{
    juce::Array<juce::var> list;
    for (const auto& item : items)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("kind", item.kind);
        object->setProperty ("id", item.identifier);
        if (item.parent.isNotEmpty())
            object->setProperty ("section", item.parent);
        object->setProperty ("x", item.bounds.getX());
        object->setProperty ("y", item.bounds.getY());
        object->setProperty ("width", item.bounds.getWidth());
        object->setProperty ("height", item.bounds.getHeight());
        object->setProperty ("visible", item.visible);
        object->setProperty ("enabled", item.enabled);
        if (item.state.isNotEmpty())
            object->setProperty ("state", item.state);
        // The var takes a counted reference to the new object, which frees it later.
        list.add (juce::var (object));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty ("width", panelWidth);
    root->setProperty ("height", panelHeight);
    root->setProperty ("components", list);
    return juce::var (root);
}

} // namespace vrig
