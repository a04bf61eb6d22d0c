#pragma once
// Shared pieces of the widget tests: a real processor for the parameter
// tree, synthesised mouse events (MouseEvents.h) and a host-side listener
// that counts what the host would see.
#include "MouseEvents.h"

#include "shell/RigmontProcessor.h"
#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace vrig::test
{

// What the host sees of one parameter: value changes and gestures.
struct HostView : juce::AudioProcessorListener
{
    HostView (juce::AudioProcessor& p, int index) : processor (p), parameterIndex (index)
    {
        processor.addListener (this);
    }
    ~HostView() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changes += index == parameterIndex ? 1 : 0;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures += index == parameterIndex ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        gestureEnds += index == parameterIndex ? 1 : 0;
    }

    juce::AudioProcessor& processor;
    int parameterIndex;
    int changes = 0, gestures = 0, gestureEnds = 0;
};

class WidgetTest : public ::testing::Test
{
protected:
    juce::AudioProcessorValueTreeState& state() { return processor.getParameterState(); }
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *state().getParameter (id); }
    float plainValue (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // As host automation does: from a thread that is not the message thread.
    void automate (const juce::String& id, float value)
    {
        std::thread ([this, id, value] { setPlain (id, value); }).join();
    }

    RigmontProcessor processor;
};

} // namespace vrig::test
