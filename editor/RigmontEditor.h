#pragma once
// The plug-in's window: one main panel, designed at 1440 x 780 and scaled as
// a whole to the window, which the user resizes at a fixed aspect ratio. A
// host may still force other proportions on the window: the panel then
// scales to fit inside it and sits in its middle.
#include "editor/MainPanel.h"
#include "editor/RigmontLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace vrig
{

class RigmontProcessor;

class RigmontEditor : public juce::AudioProcessorEditor, private juce::Timer, private juce::KeyListener
{
public:
    static constexpr int defaultWidth = 1296, defaultHeight = 702;
    static constexpr int minWidth = 720, minHeight = 390;
    static constexpr int maxWidth = 2880, maxHeight = 1560;
    static constexpr int tickMilliseconds = 16;

    explicit RigmontEditor (RigmontProcessor& processor);
    ~RigmontEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    // Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac), whichever
    // control has the focus, or none.
    bool keyPressed (const juce::KeyPress&) override;

    MainPanel& getMainPanel() noexcept { return *mainPanel; }

    // A size the window can take: inside the limits and the room there is,
    // at the window's aspect ratio (the width decides, the height follows).
    // No room makes it smaller than the smallest size.
    static juce::Point<int> constrainSize (juce::Point<int> wanted,
                                           juce::Point<int> room = { maxWidth, maxHeight }) noexcept;

    // The largest size the editor may take where it is shown: the usable
    // area of its screen (without task bars and docks) less whatever the
    // window around it adds (a title bar, a notice, borders), and with the
    // edges being dragged no farther than the screen's edges on their sides.
    // Nothing while the editor is on no screen.
    struct Growth
    {
        bool left = false, top = false, right = false, bottom = false;
    };
    std::optional<juce::Point<int>> roomOnScreen (Growth edgesMoving) const;

    void parentHierarchyChanged() override;

    // Where the panel sits in a window of this size: as large as fits at its
    // own proportions, centred, on whole pixels.
    static juce::AffineTransform panelTransform (int width, int height) noexcept;

private:
    // The window's own sizes keep its aspect ratio (the corner resizer, a
    // host asking which size it may take), but a size that fills the window
    // the editor sits in was decided by the host and is taken as it is.
    class WindowConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit WindowConstrainer (RigmontEditor& editorToFit) : editor (editorToFit) {}
        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                          const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                          bool stretchingBottom, bool stretchingRight) override;

    private:
        bool fillsParentWindow (const juce::Rectangle<int>& bounds) const;
        RigmontEditor& editor;
    };

    void timerCallback() override;
    // The undo keys, wherever they arrive: true when they were ours.
    bool handleHistoryKey (const juce::KeyPress&);
    // With no control focused (at first, after a click on a button or a
    // turn of the wheel, after a dialog) the keys go to the window around
    // the editor, the standalone's or a host's: the editor hears them there.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void listenToWindowKeys();
    // Shrinks a window too large for the screen it is shown on.
    void fitOnScreen();

    WindowConstrainer windowConstrainer { *this };
    RigmontProcessor& rigmont;
    RigmontLookAndFeel lookAndFeel;
    std::unique_ptr<MainPanel> mainPanel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::Component::SafePointer<juce::Component> keyWindow; // the window listened to for the undo keys

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigmontEditor)
};

} // namespace vrig
