#pragma once
// Stands in for the window a component lives in: it gathers the areas the
// component asks to have repainted, so a test can check that what moved on
// screen lies inside them and that nothing else was asked for.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vrig::test
{

class RepaintRecorder
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c)
    {
        component.setVisible (true);
        component.setCachedComponentImage (new Spy (*this));
        areas.clear(); // a new image slot repaints the component: not the component's own wish
    }

    ~RepaintRecorder() { component.setCachedComponentImage (nullptr); }

    // What was asked since the last clear, in the component's coordinates.
    const juce::RectangleList<int>& asked() const noexcept { return areas; }
    void clear() { areas.clear(); }

private:
    struct Spy : juce::CachedComponentImage
    {
        RepaintRecorder& recorder;
        explicit Spy (RepaintRecorder& r) : recorder (r) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override
        {
            recorder.areas.add (recorder.component.getLocalBounds());
            return true;
        }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            recorder.areas.add (area);
            return true;
        }
        void releaseResources() override {}
    };

    juce::Component& component;
    juce::RectangleList<int> areas;
};

} // namespace vrig::test
