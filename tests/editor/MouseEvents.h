#pragma once
// Synthesised mouse events, delivered straight to a component as the
// framework would deliver a real press, drag or release.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig::test
{

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position,
                                    juce::Point<float> downPosition,
                                    juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                                    juce::Time time = juce::Time::getCurrentTime())
{
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             mods,
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             time,
             downPosition,
             time,
             clicks,
             position != downPosition };
}

// Press and release at one point.
inline void click (juce::Component& target, juce::Point<float> at)
{
    target.mouseDown (mouseEvent (target, at, at));
    target.mouseUp (mouseEvent (target, at, at));
}

// Press at `from`, move to `to` in one step, release there.
inline void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to)
{
    target.mouseDown (mouseEvent (target, from, from));
    target.mouseDrag (mouseEvent (target, to, from));
    target.mouseUp (mouseEvent (target, to, from));
}

} // namespace vrig::test
