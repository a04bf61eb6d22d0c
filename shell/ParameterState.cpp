/*
 * Locks out the message thread, unless called on it, already holding it or without a message
 * manager.
 */
#include "shell/ParameterState.h"

namespace vrig
{

void MessageThreadHold::hold()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread() && ! lock.has_value())
        lock.emplace();
}

} // namespace vrig
