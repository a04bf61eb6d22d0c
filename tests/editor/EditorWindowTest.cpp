// The plug-in window: its size, limits and aspect ratio, how the panel scales
// with it and with the host's scale factor, the size it comes back at, and
// opening and closing it while audio runs.
#include "EditorTestSupport.h"

#include "shell/ChainOrder.h"
#include "support/StepCounter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vrig;
using namespace vrig::test;

namespace
{
// Whether the size keeps 1296:702 to within the rounding of one pixel.
bool keepsAspect (int width, int height) { return std::abs (width * 702.0 / 1296.0 - height) <= 1.0; }

// A part's rectangle in the host window's pixels.
juce::Rectangle<float> onScreen (const juce::Component& c)
{
    return c.localAreaToGlobal (c.getLocalBounds().toFloat());
}

// The panel fills the window in one direction and sits in its middle in the
// other, and every part on every page is inside the window.
void expectPanelFitsAndIsCentred (RigmontEditor& editor)
{
    auto& panel = editor.getMainPanel();
    const auto window = onScreen (editor);
    const auto shown = onScreen (panel);
    const auto where = editor.getBounds().toString().toStdString();
    EXPECT_NEAR (panel.getTransform().mat00, panel.getTransform().mat11, 1.0e-6f) << where;
    EXPECT_TRUE (std::abs (shown.getWidth() - window.getWidth()) <= 1.0f
                 || std::abs (shown.getHeight() - window.getHeight()) <= 1.0f)
        << where << ": the panel fills neither the width nor the height";
    EXPECT_NEAR (shown.getX() - window.getX(), window.getRight() - shown.getRight(), 1.0f) << where;
    EXPECT_NEAR (shown.getY() - window.getY(), window.getBottom() - shown.getBottom(), 1.0f) << where;

    const int page = panel.getCurrentPage();
    for (int p = 0; p < numPages; ++p)
    {
        panel.selectPage (p);
        for (const auto& item : listPanelItems (panel))
            if (item.visible)
            {
                EXPECT_TRUE (window.expanded (0.01f).contains (onScreen (*item.component)))
                    << item.identifier << " is outside the window at " << where;
            }
    }
    panel.selectPage (page);
}

// What JUCE's LV2 wrapper does with the window a host gives it: the editor is
// its only child and is offered the window's whole area.
struct HostWindow : juce::Component
{
    explicit HostWindow (RigmontEditor& e) : editor (e) { addAndMakeVisible (editor); }
    ~HostWindow() override { removeChildComponent (&editor); }
    void resized() override { editor.setBoundsConstrained ({ getWidth(), getHeight() }); }
    RigmontEditor& editor;
};
} // namespace

TEST (EditorWindow, TheProcessorOpensThisEditorAtItsFirstSize)
{
    RigmontProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* rigmontEditor = dynamic_cast<RigmontEditor*> (editor.get());
    ASSERT_NE (rigmontEditor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1296);
    EXPECT_EQ (editor->getHeight(), 702);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 720);
    EXPECT_EQ (constrainer->getMinimumHeight(), 390);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2880);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1560);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1296.0 / 702.0);

    auto& panel = rigmontEditor->getMainPanel();
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 1440, 780));
    EXPECT_TRUE (panel.getTransform() == juce::AffineTransform::scale (0.9f));
    processor.editorBeingDeleted (editor.get());
}

TEST (EditorWindow, DraggedSizesAreClampedToTheLimitsAtTheAspectRatio)
{
    OpenEditor open;
    auto& editor = *open.editor;
    const juce::Rectangle<int> wanted[] { { 0, 0, 100, 100 },   { 0, 0, 5000, 5000 }, { 0, 0, 1500, 600 },
                                          { 0, 0, 2000, 1200 }, { 0, 0, 719, 389 },   { 0, 0, 2881, 1561 },
                                          { 0, 0, 1440, 780 } };
    for (const auto& r : wanted)
    {
        // What the corner resizer does: stretch the bottom and right edges.
        editor.getConstrainer()->setBoundsForComponent (&editor, r, false, false, true, true);
        EXPECT_GE (editor.getWidth(), 720) << r.toString();
        EXPECT_LE (editor.getWidth(), 2880) << r.toString();
        EXPECT_GE (editor.getHeight(), 390) << r.toString();
        EXPECT_LE (editor.getHeight(), 1560) << r.toString();
        EXPECT_TRUE (keepsAspect (editor.getWidth(), editor.getHeight())) << editor.getBounds().toString();
        // The panel always fills the width at one scale for both axes.
        EXPECT_FLOAT_EQ (open.panel.getTransform().mat00, editor.getWidth() / 1440.0f);
        EXPECT_FLOAT_EQ (open.panel.getTransform().mat11, editor.getWidth() / 1440.0f);
    }
}

TEST (EditorWindow, ConstrainSizeFollowsTheWidth)
{
    struct Case
    {
        juce::Point<int> wanted, expected;
    };
    const Case cases[] { { { 1296, 702 }, { 1296, 702 } },
                         { { 1440, 10 }, { 1440, 780 } },
                         { { 10, 10 }, { 720, 390 } },
                         { { 9999, 1 }, { 2880, 1560 } },
                         { { 2000, 2000 }, { 2000, 1083 } } };
    for (const auto& c : cases)
        EXPECT_EQ (RigmontEditor::constrainSize (c.wanted), c.expected) << c.wanted.toString();
}

TEST (EditorWindow, EveryControlStaysInsideItsSectionAtTheSmallestAndLargestSize)
{
    OpenEditor open;
    for (auto [w, h, scale] : { std::tuple { 720, 390, 0.5f }, std::tuple { 2880, 1560, 2.0f } })
    {
        open.editor->setSize (w, h);
        EXPECT_TRUE (open.panel.getTransform() == juce::AffineTransform::scale (scale));
        const auto window = onScreen (*open.editor).expanded (0.01f);
        for (int page = 0; page < numPages; ++page)
        {
            open.panel.selectPage (page);
            for (const auto& item : listPanelItems (open.panel))
            {
                if (! item.visible)
                    continue;
                const auto r = onScreen (*item.component);
                EXPECT_TRUE (window.contains (r)) << item.identifier.toStdString() << " at " << w << "x" << h;
                if (auto* section = dynamic_cast<const Section*> (item.component->getParentComponent()))
                {
                    EXPECT_TRUE (onScreen (*section).expanded (0.01f).contains (r))
                        << item.identifier.toStdString() << " leaves " << section->getTitle().toStdString();
                }
                // Scaling keeps each part's shape: the whole panel scales as one.
                EXPECT_NEAR (r.getWidth(), item.bounds.getWidth() * scale, 0.01f) << item.identifier;
            }
        }
    }
}

TEST (EditorWindow, AWindowAHostForcesToOtherProportionsShowsTheWholePanelCentred)
{
    OpenEditor open;
    // A host sizes the editor directly (the VST3 wrapper does), without asking.
    for (auto [w, h] : { std::pair { 2400, 1170 }, std::pair { 2000, 1300 }, std::pair { 1296, 702 },
                         std::pair { 720, 1000 }, std::pair { 2880, 400 }, std::pair { 600, 300 } })
    {
        open.editor->setSize (w, h);
        EXPECT_EQ (open.editor->getWidth(), w);
        EXPECT_EQ (open.editor->getHeight(), h);
        expectPanelFitsAndIsCentred (*open.editor);
    }
}

TEST (EditorWindow, TheEditorFillsTheWindowTheHostGivesItWhateverItsSize)
{
    OpenEditor open;
    HostWindow window (*open.editor);
    // Last seen in a host: widths changed at one height left the panel 58
    // pixels down (the constrainer centred a height it had picked itself).
    for (auto [w, h] : { std::pair { 2160, 1170 }, std::pair { 2400, 1170 }, std::pair { 1944, 1170 },
                         std::pair { 1944, 1053 }, std::pair { 2000, 1300 }, std::pair { 1296, 702 } })
    {
        window.setSize (w, h);
        EXPECT_EQ (open.editor->getBounds().toString(), window.getLocalBounds().toString());
        expectPanelFitsAndIsCentred (*open.editor);
    }

    // The player's own resizing inside that window still keeps the proportions.
    open.editor->getConstrainer()->setBoundsForComponent (open.editor.get(), { 0, 0, 1800, 1200 }, false, false, true,
                                                          true);
    EXPECT_TRUE (keepsAspect (open.editor->getWidth(), open.editor->getHeight()))
        << open.editor->getBounds().toString();
}

TEST (EditorWindow, HostScaleFactorScalesTheWholeWindow)
{
    OpenEditor open;
    auto* gain = open.panel.findControl ("ampGain");
    ASSERT_NE (gain, nullptr);
    const auto inPanel = open.panel.getLocalArea (gain, gain->getLocalBounds()).toFloat();

    for (float factor : { 1.0f, 1.25f, 1.5f, 2.0f, 3.0f })
    {
        open.editor->setScaleFactor (factor);
        // The logical size and the panel's own scale stay; the host's factor comes on top.
        EXPECT_EQ (open.editor->getWidth(), 1296);
        EXPECT_EQ (open.editor->getHeight(), 702);
        EXPECT_TRUE (open.editor->getTransform() == juce::AffineTransform::scale (factor));
        const auto r = onScreen (*gain);
        EXPECT_NEAR (r.getX(), inPanel.getX() * 0.9f * factor, 0.02f) << factor;
        EXPECT_NEAR (r.getWidth(), inPanel.getWidth() * 0.9f * factor, 0.02f) << factor;
        EXPECT_NEAR (onScreen (*open.editor).getWidth(), 1296.0f * factor, 0.02f);
    }
}

TEST (EditorWindow, ReopensAtTheLastSizeForTheLifeOfTheInstance)
{
    RigmontProcessor processor;
    {
        RigmontEditor editor (processor);
        editor.getConstrainer()->setBoundsForComponent (&editor, { 0, 0, 1800, 975 }, false, false, true, true);
        EXPECT_EQ (editor.getWidth(), 1800);
    }
    {
        RigmontEditor editor (processor);
        EXPECT_EQ (editor.getWidth(), 1800);
        EXPECT_EQ (editor.getHeight(), 975);
        EXPECT_FLOAT_EQ (editor.getMainPanel().getTransform().mat00, 1.25f);
    }

    // The size is not part of the saved state: a new instance opens at the first size.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    RigmontProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    RigmontEditor editor (restored);
    EXPECT_EQ (editor.getWidth(), 1296);
    EXPECT_EQ (editor.getHeight(), 702);
}

TEST (EditorWindow, ReopensOnThePageThePlayerLeftForTheLifeOfTheInstance)
{
    RigmontProcessor processor;
    {
        RigmontEditor editor (processor);
        EXPECT_EQ (editor.getMainPanel().getCurrentPage(), 0);
        editor.getMainPanel().getPageButton (2).triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return editor.getMainPanel().getCurrentPage() == 2; }));
    }
    {
        RigmontEditor editor (processor);
        auto& panel = editor.getMainPanel();
        EXPECT_EQ (panel.getCurrentPage(), 2);
        EXPECT_TRUE (panel.getPageButton (2).getToggleState());
        EXPECT_FALSE (panel.getPageButton (0).getToggleState());
        EXPECT_TRUE (panel.getSection (SectionId::cabinet).isVisible());
        EXPECT_FALSE (panel.getSection (SectionId::gate).isVisible());
        // A page chosen any other way (a chain strip click) counts too.
        panel.selectPage (3);
    }
    EXPECT_EQ (RigmontEditor (processor).getMainPanel().getCurrentPage(), 3);

    // Like the size, the page is not part of the saved state.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    RigmontProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (RigmontEditor (restored).getMainPanel().getCurrentPage(), 0);
}

TEST (EditorWindow, OpensAndClosesWhileAudioRunsAndParametersSweep)
{
    RigmontProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    // Each editor's life comes in phases (opening, its ticks, closing); in
    // every phase the audio thread runs a few blocks and the sweep thread
    // moves a few parameters, so both overlap every part of it, however fast
    // the machine, and their work is the same count on any machine.
    constexpr int rounds = 50, ticks = 3, phasesPerRound = ticks + 2;
    constexpr int blocksPerPhase = 4, changesPerPhase = 24;
    StepCounter phases;

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        float phase = 0.0f;
        for (int block = 0; block < rounds * phasesPerRound * blocksPerPhase; ++block)
        {
            phases.waitFor (block / blocksPerPhase + 1);
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05f)
                buffer.setSample (0, i, 0.3f * std::sin (phase)), buffer.setSample (1, i, buffer.getSample (0, i));
            processor.processBlock (buffer, midi);
        }
    });
    std::thread sweep ([&] {
        auto& parameters = processor.getParameters();
        for (int step = 0; step < rounds * phasesPerRound * changesPerPhase; ++step)
        {
            phases.waitFor (step / changesPerPhase + 1);
            auto* parameter = parameters[step % parameters.size()];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost ((float) ((step * 37) % 101) / 100.0f);
            parameter->endChangeGesture();
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        phases.advance();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        auto& panel = dynamic_cast<RigmontEditor&> (*editor).getMainPanel();
        panel.selectPage (round % numPages);
        for (int tick = 0; tick < ticks; ++tick)
        {
            phases.advance();
            panel.tick();
            pumpMessages();
        }
        phases.advance();
        processor.editorBeingDeleted (editor.get());
        editor.reset();
        // Attachments of the closed editor must not be called any more.
        pumpMessages();
    }

    phases.finish();
    audio.join();
    sweep.join();
    pumpMessages();

    // An editor opened after all that shows the parameters as the sweep left them.
    RigmontEditor editor (processor);
    const auto controls = boundControls (editor.getMainPanel());
    EXPECT_GT (controls.size(), 100u);
    for (const auto& [id, control] : controls)
        EXPECT_NEAR (*controlValue (*control), parameterValue (processor, id), 1e-3) << id;
}
