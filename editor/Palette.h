/*
 * Holds fixed opaque colours written as 0xAARRGGBB, each with ff as its alpha byte. Drawing code
 * that needs a translucent shade derives it with withAlpha, as the placeholder caption and the
 * power symbol do.
 */
#pragma once
// The editor's named colours. Every editor component draws with these so the
// whole window keeps one look.
#include <juce_graphics/juce_graphics.h>

namespace vrig
{

// The inline statics give one shared object per colour however many sources include this header,
// and no instance is needed.
struct Palette
{
    static inline const juce::Colour background { 0xff0b0b0c };
    static inline const juce::Colour well { 0xff07090a };
    static inline const juce::Colour panel { 0xff1b1c1e };
    static inline const juce::Colour buttonFace { 0xff27292c };
    static inline const juce::Colour outline { 0xff3a3d41 };
    static inline const juce::Colour cream { 0xffece6d8 };
    static inline const juce::Colour dimText { 0xff8b8882 };
    static inline const juce::Colour orange { 0xffff9452 };
    static inline const juce::Colour amber { 0xffffa53d };
    static inline const juce::Colour yellow { 0xfff4e06d };
    static inline const juce::Colour teal { 0xff2fe0cf };
    static inline const juce::Colour blue { 0xff5aa9ff };
    static inline const juce::Colour violet { 0xffb08cff };
    static inline const juce::Colour red { 0xffff4d6a };
    static inline const juce::Colour slate { 0xff5b6b82 };
    static inline const juce::Colour greenBlack { 0xff18201f };
};

} // namespace vrig
