#pragma once
// A flat list of everything on the main panel, as the user sees it: what each
// part is, what it is called, where it sits in panel pixels and whether it is
// shown and usable. Used by the renderer's --layout file and by layout checks.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vrig
{

class MainPanel;

struct PanelItem
{
    juce::String kind;       // section, knob, fader, choice, pill, switch, button, combo, display
    juce::String identifier; // parameter ID, section title, button text or display class
    juce::String parent;     // the section title, or empty on the panel itself
    juce::Rectangle<int> bounds;
    bool visible = false, enabled = false;
    juce::String state; // a display's spoken value: a tuner reading, the levels
    const juce::Component* component = nullptr;
};

std::vector<PanelItem> listPanelItems (const MainPanel& panel);

juce::var panelItemsToJson (const std::vector<PanelItem>& items);

} // namespace vrig
