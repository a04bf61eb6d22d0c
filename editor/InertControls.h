#pragma once
// A control that does nothing in the rig's present setting (the bass amp's
// switches on another model, the delay time while synced, a microphone's
// placement while an impulse file plays) is greyed out and cannot be moved.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

constexpr float inertAlpha = 0.35f;

// Disables and greys out the control while inert, else enables it at the
// alpha of its section (dimmed while the section is switched off).
void setInert (juce::Component& control, bool inert, float liveAlpha, float alphaWhileInert = inertAlpha);

} // namespace vrig
