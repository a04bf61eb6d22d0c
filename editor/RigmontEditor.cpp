#include "editor/RigmontEditor.h"

#include "shell/RigmontProcessor.h"

#include <cmath>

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
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (this);
    stopTimer();
    setLookAndFeel (nullptr);
    tooltipWindow.reset();
    mainPanel.reset();
}

bool RigmontEditor::keyPressed (const juce::KeyPress& key) { return handleHistoryKey (key); }

bool RigmontEditor::keyPressed (const juce::KeyPress& key, juce::Component*) { return handleHistoryKey (key); }

void RigmontEditor::listenToWindowKeys()
{
    auto* window = getTopLevelComponent();
    if (window == this)
        window = nullptr;
    if (window == keyWindow.getComponent())
        return;
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener (this);
    keyWindow = window;
    if (window != nullptr)
        window->addKeyListener (this);
}

bool RigmontEditor::handleHistoryKey (const juce::KeyPress& key)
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

juce::Point<int> RigmontEditor::constrainSize (juce::Point<int> wanted, juce::Point<int> room) noexcept
{
    const double aspect = (double) defaultWidth / (double) defaultHeight;
    const int widest = juce::jmin (maxWidth, room.x, (int) std::floor (room.y * aspect));
    const int width = juce::jlimit (minWidth, juce::jmax (minWidth, widest), wanted.x);
    const int height = juce::roundToInt (width / aspect);
    return { width, juce::jlimit (minHeight, maxHeight, height) };
}

std::optional<juce::Point<int>> RigmontEditor::roomOnScreen (Growth growth) const
{
    auto* window = getTopLevelComponent();
    auto* peer = window->getPeer();
    const auto* display = peer != nullptr
        ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())
        : nullptr;
    if (display == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return {};

    // The window's outside: with the system's frame, once it is known (on
    // Linux a moment after the window opens).
    const auto frameIfKnown = peer->getFrameSizeIfPresent();
    const auto outside = (frameIfKnown ? *frameIfKnown : juce::BorderSize<int>()).addedTo (window->getScreenBounds());
    const auto area = display->userArea;

    // A moving edge may reach the screen's edge on its side; the edge
    // opposite it stays where it is.
    auto width = area.getWidth(), height = area.getHeight();
    if (growth.right != growth.left)
        width = juce::jmin (width, growth.right ? area.getRight() - outside.getX() : outside.getRight() - area.getX());
    if (growth.bottom != growth.top)
        height =
            juce::jmin (height, growth.bottom ? area.getBottom() - outside.getY() : outside.getBottom() - area.getY());

    // On the screen the editor may be scaled (a host's scale factor); its
    // room is in its own pixels.
    const auto shown = getScreenBounds();
    const double scaleX = shown.getWidth() / (double) getWidth(), scaleY = shown.getHeight() / (double) getHeight();
    return juce::Point<int> { (int) std::floor ((width - (outside.getWidth() - shown.getWidth())) / scaleX),
                              (int) std::floor ((height - (outside.getHeight() - shown.getHeight())) / scaleY) };
}

void RigmontEditor::parentHierarchyChanged()
{
    listenToWindowKeys();
    // Once the window is on a screen (asynchronously: it may still be being
    // put there), a size remembered from a larger screen shrinks to fit.
    juce::Component::SafePointer<RigmontEditor> editor (this);
    juce::MessageManager::callAsync ([editor] {
        if (editor != nullptr)
            editor->fitOnScreen();
    });
}

void RigmontEditor::fitOnScreen()
{
    const auto room = roomOnScreen ({});
    if (! room.has_value() || (getWidth() <= room->x && getHeight() <= room->y))
        return;
    const auto size = constrainSize ({ getWidth(), getHeight() }, *room);
    setSize (size.x, size.y);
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
    // Never larger than the screen the window is on, so its resize corner
    // stays within reach. The corner resizer and the standalone window's
    // frame move one or two edges, and the proportions move the right or
    // bottom edge along with them; a host asking which size it may take
    // moves none.
    Growth growth;
    if (stretchingLeft || stretchingTop || stretchingRight || stretchingBottom)
        growth = { stretchingLeft, stretchingTop, ! stretchingLeft || stretchingRight,
                   ! stretchingTop || stretchingBottom };
    const auto room = editor.roomOnScreen (growth);
    const auto largest =
        constrainSize ({ maxWidth, maxHeight }, room.value_or (juce::Point<int> { maxWidth, maxHeight }));
    setSizeLimits (minWidth, minHeight, largest.x, largest.y);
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
