#include "editor/CachedBackground.h"

#include <cmath>

namespace vrig
{

juce::Image& CachedBackground::prepare (juce::Rectangle<int> area, float scale, juce::int64 key)
{
    const int width = juce::jmax (1, (int) std::ceil ((float) area.getWidth() * scale));
    const int height = juce::jmax (1, (int) std::ceil ((float) area.getHeight() * scale));

    if (image.isNull() || image.getWidth() != width || image.getHeight() != height)
        image = juce::Image (format, width, height, true);
    else
        image.clear (image.getBounds());

    cachedArea = area;
    cachedScale = scale;
    cachedKey = key;
    return image;
}

void CachedBackground::copyTo (juce::Graphics& g) const
{
    const auto placement = juce::AffineTransform::scale (1.0f / cachedScale)
                               .translated ((float) cachedArea.getX(), (float) cachedArea.getY());
    // An image is drawn with the alpha of the current colour; a caller that
    // drew translucent text just before must not fade the copy.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, placement, false);
}

} // namespace vrig
