#pragma once
// The card that groups the controls of one processing block: title, status
// LED and, when the block has an enable parameter, a power switch.
#include "editor/CachedBackground.h"
#include "editor/PowerButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace vrig
{

class Section : public juce::Component
{
public:
    // Without a tree or with an empty ID there is no power switch and the
    // section counts as always on.
    Section (const juce::String& title, juce::AudioProcessorValueTreeState* state,
             const juce::String& enableParameterId, juce::Colour accent);
    ~Section() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Children keep the order they were added in when tabbing through.
    void childrenChanged() override;

    // Called after the power switch was clicked (the parameter has already changed).
    std::function<void()> onToggle;

    // The title is also the component's accessible title (getTitle).
    juce::Colour getAccent() const noexcept { return accent; }
    PowerButton* getPowerButton() const noexcept { return powerButton.get(); }
    // No switch counts as on.
    bool isOn() const noexcept;

    float getHighlight() const noexcept { return highlight; }
    void setHighlight (float newHighlight);

    // Where the main panel lays out this section's controls.
    juce::Rectangle<int> getContentBounds() const noexcept;

    // A shorter text drawn when the title does not fit the card's title box;
    // screen readers still hear the full title.
    void setShortTitle (const juce::String& text);
    // The text the card draws: the title upper-cased, or the short title
    // when only that fits.
    juce::String getDrawnTitle() const;
    juce::Rectangle<float> getTitleBox() const noexcept;
    static juce::Font titleFont();

private:
    std::unique_ptr<PowerButton> powerButton;
    juce::String title, shortTitle;
    juce::Colour accent;
    float highlight = 0.0f;
    CachedBackground card;
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};

} // namespace vrig
