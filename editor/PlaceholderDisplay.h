#pragma once
// Stand-in face for a display that is not built yet: a dark screen with the
// display's name and an optional line of detail, so the panel already shows
// where the display goes and what it will hold.
#include "editor/CachedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class PlaceholderDisplay : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit PlaceholderDisplay (const juce::String& displayName);
    ~PlaceholderDisplay() override;

    void paint (juce::Graphics&) override;

    const juce::String& getDisplayName() const noexcept { return displayName; }
    const juce::String& getDetail() const noexcept { return detail; }

protected:
    // Repaints only when the text really changed.
    void setDetail (const juce::String& newDetail);

private:
    juce::String displayName, detail;
    CachedBackground screen, bezel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderDisplay)
};

} // namespace vrig
