#pragma once
// Free drawing routines shared by the look and feel and the editor's own
// components. Each leaves the Graphics state as it found it.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

juce::Font boldFont (float height, float kerning);

// 512 x 256 streak texture, built once per process and then only tiled.
const juce::Image& brushedTexture();

void drawBrushedPanel (juce::Graphics&, juce::Rectangle<float> r, juce::Colour base, float corner);
// The raised card behind every section and the chain strip.
void drawPanelCard (juce::Graphics&, juce::Rectangle<float> r, float corner);
// A recessed slot: combo boxes, slider tracks, the chain strip.
void drawInsetWell (juce::Graphics&, juce::Rectangle<float> r, float corner);
// The dark face of a display (tuner, response, speaker).
void drawScreen (juce::Graphics&, juce::Rectangle<float> r, float corner);
// The glass drawn over a display after its children.
void drawScreenBezel (juce::Graphics&, juce::Rectangle<float> r, float corner);
void drawLed (juce::Graphics&, juce::Rectangle<float> r, juce::Colour colour, bool lit);
void drawScrew (juce::Graphics&, juce::Point<float> centre, float radius);
// Window background with its 46-pixel header strip.
void drawHeaderBar (juce::Graphics&, juce::Rectangle<int> bounds);

// Keyboard-focus outline drawn around a control that has the focus.
void drawFocusRing (juce::Graphics&, juce::Rectangle<float> r, float corner);

} // namespace vrig
