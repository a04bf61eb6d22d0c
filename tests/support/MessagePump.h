#pragma once
// Running the message thread from a test, for what reaches it
// asynchronously: the editor's callbacks, the capture watch's hand-offs.
#include <juce_events/juce_events.h>

#include <functional>

namespace vrig::test
{

// Runs the message loop until the condition holds, or until a time that only
// a broken build reaches (a loaded machine under Wine has taken 12 s to open
// a dialog). Returns the condition's final value.
inline bool pumpUntil (const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 15000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

// Delivers whatever is queued for the message thread.
inline void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

} // namespace vrig::test
