#include "editor/RigmontEditor.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{

RigmontEditor::RigmontEditor (RigmontProcessor& p) : juce::AudioProcessorEditor (p), rigmont (p)
{
    // Read first: setting the limits below resizes the window once.
    const auto remembered = p.getLastEditorSize();

    mainPanel = std::make_unique<MainPanel> (p);
    tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*mainPanel);

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio ((double) defaultWidth / (double) defaultHeight);

    // A reopened window comes back at the size the user last gave it.
    const auto size = constrainSize (remembered.x > 0 ? remembered : juce::Point<int> { defaultWidth, defaultHeight });
    setSize (size.x, size.y);
    startTimer (tickMilliseconds);
}

RigmontEditor::~RigmontEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
    tooltipWindow.reset();
    mainPanel.reset();
}

juce::Point<int> RigmontEditor::constrainSize (juce::Point<int> wanted) noexcept
{
    const int width = juce::jlimit (minWidth, maxWidth, wanted.x);
    const int height = juce::roundToInt (width * (double) defaultHeight / (double) defaultWidth);
    return { width, juce::jlimit (minHeight, maxHeight, height) };
}

void RigmontEditor::paint (juce::Graphics& g) { g.fillAll (Palette::background); }

void RigmontEditor::resized()
{
    if (mainPanel == nullptr)
        return;
    const float scale = (float) getWidth() / (float) panelWidth;
    mainPanel->setTransform (juce::AffineTransform::scale (scale));
    mainPanel->setBounds (0, 0, panelWidth, panelHeight);
    rigmont.setLastEditorSize ({ getWidth(), getHeight() });
}

void RigmontEditor::timerCallback() { mainPanel->tick(); }

} // namespace vrig
