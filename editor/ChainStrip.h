#pragma once
// The whole signal path as a row of tiles across the top of the panel: each
// tile shows whether its stage is on and a live one-line summary. Clicking a
// tile opens its page, clicking its lamp switches the stage, and dragging a
// pedal tile (or Ctrl+Left/Right on the focused pedal) reorders the pedals.
#include "editor/CachedBackground.h"
#include "editor/FocusOutline.h"
#include "shell/ChainOrder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <vector>

namespace vrig
{

class RigmontProcessor;

class ChainStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    struct Tile
    {
        juce::String key, label, enableParam;
        juce::Colour colour;
        int page = 0;
        int pedalKind = -1; // 0..3 on pedal tiles
        int group = 0;      // bracket group, 0 and 6 have none
        juce::Rectangle<float> bounds;
    };

    explicit ChainStrip (RigmontProcessor& processor);
    ~ChainStrip() override;

    // A stage was clicked: the page that edits it and its section key.
    std::function<void (int page, const juce::String& key)> onStageClicked;
    // The user moved the pedals into a new order (already given to the processor).
    std::function<void()> onOrderChanged;

    // Shows the given order (an invalid one reads as the default).
    void setOrder (const ChainOrder& newOrder);
    const ChainOrder& getOrder() const noexcept { return order; }
    // Takes the processor's order unless a tile is held.
    void refreshOrder();
    // Repaints when a switch, a tile's text or the order differs from what
    // was last shown; true when it did.
    bool repaintIfChanged();
    // True from the press on a tile until its release: the order must not
    // change under the mouse.
    bool isDragging() const noexcept { return pressedTile >= 0; }
    // While a pedal is dragged: the slot it lands in when let go now, and
    // where the marker shows it (nothing while it would land where it was).
    int getDropSlot() const noexcept { return dropSlot; }
    std::optional<float> getDropMarkerX() const;

    const std::vector<Tile>& getTiles() const noexcept { return tiles; }
    int findTile (const juce::String& key) const;
    bool isTileOn (int index) const;
    // The live summary shown on a switched-on tile.
    juce::String tileInfo (int index) const;
    static juce::Rectangle<float> lampHitBox (const Tile&);

    // Keyboard: the tile that Left/Right walk over, Space and Return act on.
    int getFocusedTile() const noexcept { return focusedTile; }
    void setFocusedTile (int index);
    // What a screen reader says for a tile, and for the whole chain.
    juce::String describeTile (int index) const;
    juce::String describeChain() const;

    // Moves the pedal in slot `from` to slot `to`, the others closing up.
    void movePedal (int fromSlot, int toSlot);
    // Switches a tile's stage as one host gesture; false for tiles without a switch.
    bool toggleStage (int index);
    void openStage (int index);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void rebuildTiles();
    void layoutTiles();
    int tileAt (juce::Point<float> position) const;
    int landingSlot (float x) const;
    float landingX (int slot) const;
    bool handleKey (const juce::KeyPress&);
    int firstPedalTile() const;
    void announce (const juce::String& text);

    void paintConnectors (juce::Graphics&) const;
    void paintBrackets (juce::Graphics&) const;
    void paintTile (juce::Graphics&, int index) const;
    void paintDropMarker (juce::Graphics&) const;

    RigmontProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    std::vector<Tile> tiles;
    ChainOrder order = defaultChainOrder;

    int pressedTile = -1, dropSlot = -1, hoverTile = -1;
    float dragX = 0.0f, grabOffset = 0.0f;
    bool dragging = false;
    int focusedTile = 0;
    FocusOutline focusOutline;
    // One card image per tile, kept across paints.
    mutable std::vector<CachedBackground> tileCards;
    juce::String shownState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainStrip)
};

} // namespace vrig
