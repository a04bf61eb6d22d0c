// Editor figures: how long the window takes to open, to paint whole, and
// what its 60 Hz tick costs while no audio runs.
#include "bench/EditorBench.h"

#include "bench/BenchTimer.h"
#include "editor/RigmontEditor.h"
#include "shell/RigmontProcessor.h"

#include <algorithm>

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

double fullRepaintMs (RigmontEditor& editor, int width, int height)
{
    editor.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    return bestOf (5, [&] {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
    });
}
} // namespace

std::vector<Figure> editorFigures()
{
    std::vector<Figure> figures;
    RigmontProcessor processor;

    // The first window of a process also builds the shared panel texture.
    const double firstOpen = bestOf (1, [&] { RigmontEditor editor (processor); });
    const double open = bestOf (5, [&] { RigmontEditor editor (processor); });
    figures.push_back (milliseconds ("editor open, first in the process", firstOpen, "CPU time of construction and layout"));
    figures.push_back (milliseconds ("editor open", open, "best of 5"));

    RigmontEditor editor (processor);
    figures.push_back (milliseconds ("editor full repaint 1440x780", fullRepaintMs (editor, 1440, 780), "software renderer, best of 5"));
    figures.push_back (milliseconds ("editor full repaint 2880x1560", fullRepaintMs (editor, 2880, 1560), "software renderer, best of 5"));

    // The idle tick with what it repaints every time (chain strip, speaker
    // view, meters), averaged over ten seconds' worth of ticks.
    editor.setSize (1440, 780);
    auto& panel = editor.getMainPanel();
    std::vector<std::pair<juce::Component*, juce::Image>> repainted;
    for (auto* c : std::initializer_list<juce::Component*> { &panel.getChainStrip(), panel.findChildWithID ("SpeakerView"),
                                                            &panel.getLevelMeters() })
        if (c != nullptr)
            repainted.emplace_back (c, juce::Image (juce::Image::ARGB, c->getWidth(), c->getHeight(), true));

    constexpr int ticks = 600;
    const double tickStart = threadCpuSeconds();
    for (int i = 0; i < ticks; ++i)
        panel.tick();
    const double tickOnlyMs = (threadCpuSeconds() - tickStart) * 1000.0 / ticks;
    figures.push_back (milliseconds ("editor idle tick alone, no audio", tickOnlyMs,
                                     (juce::String (tickOnlyMs * 1000.0, 1) + " us, "
                                      + juce::String (100.0 * tickOnlyMs / RigmontEditor::tickMilliseconds, 3)
                                      + " % of one core at 60 Hz").toStdString()));

    const double start = threadCpuSeconds();
    for (int i = 0; i < ticks; ++i)
    {
        panel.tick();
        for (auto& [component, image] : repainted)
        {
            juce::Graphics g (image);
            component->paintEntireComponent (g, true);
        }
    }
    const double perTickMs = (threadCpuSeconds() - start) * 1000.0 / ticks;
    figures.push_back (milliseconds ("editor idle tick with its repaints", perTickMs,
                                     juce::String (100.0 * perTickMs / RigmontEditor::tickMilliseconds, 2).toStdString()
                                         + " % of one core at 60 Hz; chain strip, speaker view and meters at design size"));
    return figures;
}

} // namespace vrig::bench
