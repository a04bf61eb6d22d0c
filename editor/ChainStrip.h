#pragma once
// The strip of the whole signal path across the top of the panel. For now it
// names the stages in their order; clicking and dragging tiles comes later.
#include "editor/PlaceholderDisplay.h"
#include "shell/ChainOrder.h"

#include <functional>

namespace vrig
{

class ChainStrip : public PlaceholderDisplay
{
public:
    ChainStrip();

    // A stage was clicked: the page that edits it and its section key.
    std::function<void (int page, const juce::String& key)> onStageClicked;
    // The user dragged the pedals into a new order (already given to the processor).
    std::function<void()> onOrderChanged;

    void setOrder (const ChainOrder& newOrder);
    const ChainOrder& getOrder() const noexcept { return order; }
    bool isDragging() const noexcept { return false; }

private:
    ChainOrder order = defaultChainOrder;
};

} // namespace vrig
