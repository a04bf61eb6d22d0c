#pragma once
// Keeps what a paint routine draws in an image at the screen's pixel scale,
// so static surfaces (brushed panels, cards, screens) are drawn once and then
// only copied. The image is redrawn when the area, the scale or the caller's
// key (anything else the drawing depends on) changes.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig
{

class CachedBackground
{
public:
    // An opaque picture is kept as RGB: copying it is a plain copy of its
    // pixels, with nothing to blend. The caller draws only opaque pixels
    // from it.
    CachedBackground() = default;
    explicit CachedBackground (juce::Image::PixelFormat pixelFormat) : format (pixelFormat) {}

    template <typename Painter>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, juce::int64 key, Painter&& paintInto)
    {
        if (area.isEmpty())
            return;

        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (image.isNull() || area != cachedArea || scale != cachedScale || key != cachedKey)
        {
            juce::Graphics imageGraphics (prepare (area, scale, key));
            imageGraphics.addTransform (
                juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (scale));
            paintInto (imageGraphics);
        }
        copyTo (g);
    }

    void invalidate() { image = {}; }

private:
    juce::Image& prepare (juce::Rectangle<int> area, float scale, juce::int64 key);
    void copyTo (juce::Graphics&) const;

    juce::Image::PixelFormat format = juce::Image::ARGB;
    juce::Image image;
    juce::Rectangle<int> cachedArea;
    float cachedScale = 0.0f;
    juce::int64 cachedKey = 0;
};

} // namespace vrig
