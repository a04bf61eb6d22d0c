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

    windowConstrainer.setSizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    windowConstrainer.setFixedAspectRatio ((double) defaultWidth / (double) defaultHeight);
    setConstrainer (&windowConstrainer);
    setResizable (true, true);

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

bool RigmontEditor::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    auto& history = rigmont.getEditHistory();
    // The keys are the editor's even when there is nothing to undo or redo.
    if (key == juce::KeyPress ('z', command, 0))
        history.undo();
    else if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0)
             || key == juce::KeyPress ('y', command, 0))
        history.redo();
    else
        return false;
    return true;
}

juce::Point<int> RigmontEditor::constrainSize (juce::Point<int> wanted) noexcept
{
    const int width = juce::jlimit (minWidth, maxWidth, wanted.x);
    const int height = juce::roundToInt (width * (double) defaultHeight / (double) defaultWidth);
    return { width, juce::jlimit (minHeight, maxHeight, height) };
}

juce::AffineTransform RigmontEditor::panelTransform (int width, int height) noexcept
{
    const float byWidth = (float) width / (float) panelWidth;
    const float byHeight = (float) height / (float) panelHeight;
    // Sizes at the window's own ratio are off it by a rounded pixel at most:
    // they keep filling the width.
    const float scale = (float) panelHeight * byWidth > (float) height + 1.0f ? byHeight : byWidth;
    const int x = juce::jmax (0, juce::roundToInt (((float) width - (float) panelWidth * scale) * 0.5f));
    const int y = juce::jmax (0, juce::roundToInt (((float) height - (float) panelHeight * scale) * 0.5f));
    return juce::AffineTransform::scale (scale).translated ((float) x, (float) y);
}

void RigmontEditor::WindowConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                                                    const juce::Rectangle<int>& limits, bool stretchingTop,
                                                    bool stretchingLeft, bool stretchingBottom, bool stretchingRight)
{
    // Changing such a size would crop the panel or leave an empty band, and
    // the base class would even move the editor off the window's corner when
    // only one side changed.
    if (fillsParentWindow (bounds))
        return;
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previous, limits, stretchingTop, stretchingLeft,
                                                   stretchingBottom, stretchingRight);
}

bool RigmontEditor::WindowConstrainer::fillsParentWindow (const juce::Rectangle<int>& bounds) const
{
    auto* window = editor.getParentComponent();
    if (window == nullptr || bounds.getPosition() != juce::Point<int>())
        return false;
    const auto area = editor.getLocalArea (window, window->getLocalBounds().toFloat());
    return std::abs ((float) bounds.getWidth() - area.getWidth()) <= 1.0f
        && std::abs ((float) bounds.getHeight() - area.getHeight()) <= 1.0f;
}

void RigmontEditor::paint (juce::Graphics& g) { g.fillAll (Palette::background); }

void RigmontEditor::resized()
{
    if (mainPanel == nullptr)
        return;
    mainPanel->setTransform (panelTransform (getWidth(), getHeight()));
    mainPanel->setBounds (0, 0, panelWidth, panelHeight);
    rigmont.setLastEditorSize ({ getWidth(), getHeight() });
}

void RigmontEditor::timerCallback() { mainPanel->tick(); }

} // namespace vrig
