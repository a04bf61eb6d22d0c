// Editor figures: how long the window takes to open, to paint whole, and
// what its 60 Hz tick costs while no audio runs.
#include "bench/EditorBench.h"

#include "DemoPhrase.h"
#include "bench/BenchTimer.h"
#include "editor/ResponseDisplay.h"
#include "editor/RigmontEditor.h"
#include "shell/RigmontProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace vrig::bench
{
namespace
{
Figure milliseconds (const std::string& name, double ms, const std::string& note)
{
    Figure f;
    f.name = name;
    f.milliseconds = ms;
    f.note = note;
    return f;
}

// Best CPU time of a few runs, in milliseconds.
double bestOf (int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
    {
        const double start = threadCpuSeconds();
        work();
        best = std::min (best, threadCpuSeconds() - start);
    }
    return best * 1000.0;
}

// The first paint after a resize (which redraws the cached surfaces) and
// the best of five later ones.
std::pair<double, double> fullRepaintMs (RigmontEditor& editor, int width, int height)
{
    editor.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto paint = [&] {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    };
    const double first = bestOf (1, paint);
    return { first, bestOf (5, paint) };
}

// The tuner and the meters while a note plays: each tick with its paint at
// design size, averaged over ten seconds' worth of ticks (the tuner detects
// on every third).
void tunerAndMeterFigures (RigmontProcessor& processor, MainPanel& panel, std::vector<Figure>& figures)
{
    constexpr int ticks = 600;
    const auto paintEach = [] (juce::Component& c, juce::Image& image) {
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
    };

    auto& tuner = panel.getTunerPanel();
    juce::Image tunerImage (juce::Image::ARGB, tuner.getWidth(), tuner.getHeight(), true);
    const double rate = processor.getPublishedSampleRate();
    std::vector<float> block ((size_t) (rate * RigmontEditor::tickMilliseconds / 1000.0));
    double phase = 0.0;
    double tunerSeconds = 0.0;
    for (int i = 0; i < ticks; ++i)
    {
        for (auto& v : block)
        {
            v = 0.3f * (float) std::sin (phase);
            phase = std::fmod (phase + 2.0 * juce::MathConstants<double>::pi * 110.0 / rate,
                               2.0 * juce::MathConstants<double>::pi);
        }
        processor.getInputTap().push (block.data(), (int) block.size());
        const double start = threadCpuSeconds();
        tuner.tunerUpdate();
        paintEach (tuner, tunerImage);
        tunerSeconds += threadCpuSeconds() - start;
    }
    const double tunerMs = tunerSeconds * 1000.0 / ticks;
    figures.push_back (milliseconds ("tuner tick and paint, 110 Hz playing", tunerMs,
                                     juce::String (100.0 * tunerMs / RigmontEditor::tickMilliseconds, 2).toStdString()
                                         + " % of one core at 60 Hz; reads " + tuner.getNoteText().toStdString()));

    auto& meters = panel.getLevelMeters();
    juce::Image meterImage (juce::Image::ARGB, meters.getWidth(), meters.getHeight(), true);
    const double meterStart = threadCpuSeconds();
    for (int i = 0; i < ticks; ++i)
    {
        // A level that swings through the whole scale, so segments change.
        const float peak = (float) (0.5 + 0.5 * std::sin (i * 0.05));
        meters.update (peak, 0.5f * peak, 12.0f * peak);
        paintEach (meters, meterImage);
    }
    const double meterMs = (threadCpuSeconds() - meterStart) * 1000.0 / ticks;
    figures.push_back (milliseconds ("level meters update and paint", meterMs,
                                     juce::String (100.0 * meterMs / RigmontEditor::tickMilliseconds, 3).toStdString()
                                         + " % of one core at 60 Hz"));
}

// Sits in a component's image slot and notes the areas it asks to have
// repainted, as a window's peer would gather them.
struct RepaintSpy : juce::CachedComponentImage
{
    juce::Component& component;
    juce::RectangleList<int>& asked;
    RepaintSpy (juce::Component& c, juce::RectangleList<int>& areas) : component (c), asked (areas) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        asked.add (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.add (area);
        return true;
    }
    void releaseResources() override {}
};

// Paints what a component asked for, clipped to those areas as a window
// paints them, and clears the request. False when nothing was asked.
bool paintAsked (juce::Component& component, juce::Image& image, juce::RectangleList<int>& asked)
{
    if (asked.isEmpty())
        return false;
    component.setCachedComponentImage (nullptr);
    {
        juce::Graphics g (image);
        g.reduceClipRegion (asked);
        component.paintEntireComponent (g, true);
    }
    component.setCachedComponentImage (new RepaintSpy (component, asked));
    asked.clear(); // installing the spy asks for a repaint itself
    return true;
}

// The response display alone at the design size, as a window shows it:
// each tick `prepareTick` runs untimed, then the tick's update and the
// repaint it asks for; the average in milliseconds.
double responseDisplayTickMs (RigmontProcessor& processor, int ticks, const std::function<void (int)>& prepareTick)
{
    ResponseDisplay display (processor);
    display.setSize (600, 278);
    display.setVisible (true); // hidden, it would ask for no repaint
    juce::Image image (juce::Image::ARGB, 600, 278, true);
    juce::RectangleList<int> asked;
    display.setCachedComponentImage (new RepaintSpy (display, asked));
    double total = 0.0;
    for (int tick = 0; tick < ticks; ++tick)
    {
        prepareTick (tick);
        const double start = threadCpuSeconds();
        display.updateSpectrum();
        paintAsked (display, image, asked);
        total += threadCpuSeconds() - start;
    }
    display.setCachedComponentImage (nullptr);
    return total * 1000.0 / ticks;
}

// While audio flows: a tick's worth of a chord through the output tap
// before each of 600 ticks.
double spectrumTickMs (RigmontProcessor& processor)
{
    std::vector<float> audio (800);
    double phase = 0.0;
    return responseDisplayTickMs (processor, 600, [&] (int) {
        for (auto& x : audio)
        {
            x = 0.3f * (float) (std::sin (phase) + std::sin (1.5 * phase) + std::sin (2.01 * phase));
            phase += 2.0 * 3.14159265358979 * 110.0 / 48000.0;
        }
        processor.getOutputTap().push (audio.data(), (int) audio.size());
    });
}

// A node of the post EQ dragged across the display: each of 120 ticks the
// curves move and the whole display is repainted.
double nodeDragTickMs (RigmontProcessor& processor)
{
    auto* gain = processor.getParameterState().getParameter ("eq3Gain");
    constexpr int ticks = 120;
    const double ms = responseDisplayTickMs (processor, ticks,
                                             [&] (int tick) { gain->setValueNotifyingHost ((float) tick / ticks); });
    gain->setValueNotifyingHost (gain->getDefaultValue());
    return ms;
}
} // namespace

std::vector<Figure> editorFigures()
{
    std::vector<Figure> figures;
    RigmontProcessor processor;

    // The first window of a process also builds the shared panel texture.
    const double firstOpen = bestOf (1, [&] { RigmontEditor editor (processor); });
    const double open = bestOf (5, [&] { RigmontEditor editor (processor); });
    figures.push_back (
        milliseconds ("editor open, first in the process", firstOpen, "CPU time of construction and layout"));
    figures.push_back (milliseconds ("editor open", open, "best of 5"));

    const double responseMs = spectrumTickMs (processor);
    figures.push_back (milliseconds ("response display: spectrum update + repaint at design size", responseMs,
                                     "ms per tick with audio in the tap, software renderer, average of 600 ticks"));
    figures.push_back (milliseconds ("response display: a node dragged, repaint at design size",
                                     nodeDragTickMs (processor),
                                     "ms per tick, the curves and nodes redrawn, average of 120 ticks"));

    RigmontEditor editor (processor);
    for (auto [w, h] : { std::pair { 1440, 780 }, { 2880, 1560 } })
    {
        const auto size = std::to_string (w) + "x" + std::to_string (h);
        const auto [first, later] = fullRepaintMs (editor, w, h);
        figures.push_back (milliseconds ("editor first repaint " + size, first, "software renderer, after a resize"));
        figures.push_back (milliseconds ("editor full repaint " + size, later, "software renderer, best of 5"));
    }

    // The idle tick with the repaints it asks for, averaged over ten seconds'
    // worth of ticks. A spy in each display's image slot notes the requests,
    // and only the areas asked for are painted, as a window paints them.
    editor.setSize (1440, 780);
    auto& panel = editor.getMainPanel();
    struct Watched
    {
        juce::Component* component;
        juce::Image image;
        juce::RectangleList<int> asked;
    };
    std::vector<Watched> displays;
    for (auto* c : panel.getChildren())
        displays.push_back (
            { c,
              juce::Image (juce::Image::ARGB, juce::jmax (1, c->getWidth()), juce::jmax (1, c->getHeight()), true),
              {} });
    for (auto& d : displays)
    {
        d.component->setCachedComponentImage (new RepaintSpy (*d.component, d.asked));
        d.asked.clear();
    }

    constexpr int ticks = 600;
    const double tickStart = threadCpuSeconds();
    for (int i = 0; i < ticks; ++i)
        panel.tick();
    const double tickOnlyMs = (threadCpuSeconds() - tickStart) * 1000.0 / ticks;
    figures.push_back (milliseconds ("editor idle tick alone, no audio", tickOnlyMs,
                                     (juce::String (tickOnlyMs * 1000.0, 1) + " us, "
                                      + juce::String (100.0 * tickOnlyMs / RigmontEditor::tickMilliseconds, 3)
                                      + " % of one core at 60 Hz")
                                         .toStdString()));

    // Each tick with the repaints it asked for; with audio, a tick's worth of
    // the demo phrase goes through the processor first (not timed), filling
    // the taps and peaks the displays read, as a playing host would.
    const auto phrase = makeDemoPhrase (48000.0, 8.0);
    juce::AudioBuffer<float> block (2, 128);
    juce::MidiBuffer midi;
    size_t position = 0;
    const auto playOneTick = [&] {
        for (int b = 0; b < 6; ++b) // 768 samples: 16 ms at 48 kHz
        {
            for (int i = 0; i < 128; ++i, position = (position + 1) % phrase.size())
                for (int ch = 0; ch < 2; ++ch)
                    block.setSample (ch, i, phrase[position]);
            processor.processBlock (block, midi);
        }
    };
    const auto ticksWithRepaints = [&] (bool withAudio, int& repaints) {
        repaints = 0;
        double seconds = 0.0;
        for (int i = 0; i < ticks; ++i)
        {
            if (withAudio)
                playOneTick();
            const double start = threadCpuSeconds();
            panel.tick();
            for (auto& d : displays)
                if (paintAsked (*d.component, d.image, d.asked))
                    ++repaints;
            seconds += threadCpuSeconds() - start;
        }
        return seconds * 1000.0 / ticks;
    };

    for (bool withAudio : { false, true })
    {
        if (withAudio)
        {
            processor.setRateAndBufferSizeDetails (48000.0, 128);
            processor.prepareToPlay (48000.0, 128);
        }
        int repaints = 0;
        const double perTickMs = ticksWithRepaints (withAudio, repaints);
        figures.push_back (milliseconds (
            withAudio ? "editor tick with its repaints, demo playing" : "editor idle tick with its repaints", perTickMs,
            juce::String (100.0 * perTickMs / RigmontEditor::tickMilliseconds, 2).toStdString()
                + " % of one core at 60 Hz; " + std::to_string (repaints) + " child repaints in "
                + std::to_string (ticks) + " ticks at design size"));
    }
    for (auto& d : displays)
        d.component->setCachedComponentImage (nullptr);
    tunerAndMeterFigures (processor, panel, figures);
    return figures;
}

} // namespace vrig::bench
