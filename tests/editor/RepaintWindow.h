#pragma once
// Stands in for the window a display lives in: it gathers the areas the
// display asks to have repainted and paints just those into its picture, as
// a window's peer does, so a test can see what partial repaints leave on
// screen and compare it with the display painted whole.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <utility>

namespace vrig::test
{

class RepaintWindow
{
public:
    explicit RepaintWindow (juce::Component& c)
        : component (c), picture (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Spy (*this));
    }

    ~RepaintWindow() { component.setCachedComponentImage (nullptr); }

    // What was asked since the last paint, in the component's coordinates.
    const juce::RectangleList<int>& asked() const noexcept { return areas; }

    // The asked areas start clear and everything in them is drawn again.
    void paintAsked()
    {
        if (areas.isEmpty())
            return;
        for (const auto& r : areas)
            picture.clear (r);
        {
            juce::Graphics g (picture);
            g.reduceClipRegion (areas);
            component.paintEntireComponent (g, true);
        }
        areas.clear();
    }

    // True when the window shows what painting the component whole shows:
    // exactly, or within a few steps of colour where a display leaves a
    // movement smaller than it draws (a twentieth of a pixel) unpainted.
    bool showsTheWholePicture (int colourSteps = 0) const
    {
        juce::Image whole (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true);
        {
            juce::Graphics g (whole);
            component.paintEntireComponent (g, true);
        }
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = whole.getPixelAt (x, y), b = picture.getPixelAt (x, y);
                for (const auto& [p, q] : { std::pair { a.getRed(), b.getRed() },
                                            { a.getGreen(), b.getGreen() },
                                            { a.getBlue(), b.getBlue() },
                                            { a.getAlpha(), b.getAlpha() } })
                    if (std::abs ((int) p - (int) q) > colourSteps)
                        return false;
            }
        return true;
    }

private:
    struct Spy : juce::CachedComponentImage
    {
        RepaintWindow& window;
        explicit Spy (RepaintWindow& w) : window (w) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            window.areas.add (window.component.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            window.areas.add (area);
            return true;
        }
        void releaseResources() override {}
    };

    juce::Component& component;
    juce::Image picture;
    juce::RectangleList<int> areas;
};

} // namespace vrig::test
