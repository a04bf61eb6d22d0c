#pragma once
// Loads and drops the impulse-response file of one microphone slot (stand-in
// face for now).
#include "editor/PlaceholderDisplay.h"

#include <functional>

namespace vrig
{

class IrLoader : public PlaceholderDisplay
{
public:
    explicit IrLoader (int slotIndex) : PlaceholderDisplay ("IrLoader"), slot (slotIndex) {}

    // Receives the text to show after a load.
    std::function<void (const juce::String&)> onMessage;

    int getSlot() const noexcept { return slot; }
    // The tick's refresh of the shown file name; no file display yet.
    void refresh() {}

private:
    int slot;
};

} // namespace vrig
