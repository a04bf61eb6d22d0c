// A cached surface is redrawn exactly when its area, pixel scale or key
// changes, and is otherwise only copied; its image follows the pixel scale.
#include "editor/CachedBackground.h"

#include <gtest/gtest.h>

using namespace vrig;

namespace
{
// One draw against a cache shared by the whole list, with whether the painter should run. Each
// step is judged against what the steps before it left in the cache, so their order matters.
struct Step
{
    const char* what;
    juce::Rectangle<int> area;
    float scale;
    juce::int64 key;
    bool redraws;
};

TEST (CachedBackground, RedrawsOnlyWhenAreaScaleOrKeyChange)
{
    const juce::Rectangle<int> area { 10, 20, 100, 50 };
    const Step steps[] {
        { "first paint", area, 1.0f, 0, true },
        { "same again", area, 1.0f, 0, false },
        { "moved", area.translated (1, 0), 1.0f, 0, true },
        { "resized", area.translated (1, 0).withWidth (90), 1.0f, 0, true },
        { "same again", area.translated (1, 0).withWidth (90), 1.0f, 0, false },
        { "scaled", area.translated (1, 0).withWidth (90), 2.0f, 0, true },
        { "new key", area.translated (1, 0).withWidth (90), 2.0f, 7, true },
        { "same again", area.translated (1, 0).withWidth (90), 2.0f, 7, false },
    };

    CachedBackground cache;
    // Large enough for the scaled steps: at scale 2 the area's right edge is (11 + 90) * 2 = 202
    // and its bottom is 140, so nothing is clipped away by the target.
    juce::Image target (juce::Image::ARGB, 400, 200, true);
    for (const auto& step : steps)
    {
        juce::Graphics g (target);
        // The transform stands in for a display's pixel scale; the area passed to draw() stays
        // unscaled.
        g.addTransform (juce::AffineTransform::scale (step.scale));
        int paints = 0;
        juce::Rectangle<int> drawnClip;
        cache.draw (g, step.area, step.key, [&] (juce::Graphics& cg) {
            ++paints;
            drawnClip = cg.getClipBounds();
        });
        EXPECT_EQ (paints, step.redraws ? 1 : 0) << step.what;
        // The painter works in its component's coordinates.
        if (step.redraws)
        {
            // At scale 2 the painter still sees 11, 20, 90, 50, neither doubled nor moved to the
            // origin.
            EXPECT_EQ (drawnClip, step.area) << step.what;
        }
    }
}

TEST (CachedBackground, EmptyAreasDrawNothing)
{
    CachedBackground cache;
    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (target);
    int paints = 0;
    // An empty rectangle must return without calling the painter.
    cache.draw (g, {}, 0, [&] (juce::Graphics&) { ++paints; });
    EXPECT_EQ (paints, 0);
}
} // namespace
