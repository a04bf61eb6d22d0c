/*
 * Lays out, times and draws a small bubble whose arrow points at a control. show() does the
 * measuring and placing and stores the wrapped lines, the arrow's x and the side the note sits on,
 * which paint() then only reads. It also starts a countdown that tick() runs down through a fade
 * to dismiss(), while the mouse handlers hold it or end it early.
 */
#include "editor/ControlNote.h"

#include "editor/Palette.h"
#include "editor/StatusText.h"

namespace vrig
{
namespace
{
constexpr int padding = 9, lineHeight = 16, arrowHeight = 6, gapToControl = 1;
constexpr int minWidth = 140, maxWidth = 340, maxLines = 3, fadeTicks = 30;
constexpr int ticksPerSecond = 60;

juce::Font noteFont() { return juce::Font (12.5f); }
} // namespace

ControlNote::ControlNote()
{
    setComponentID ("ControlNote");
    setWantsKeyboardFocus (false);
    setAccessible (false); // it is announced instead
}

int ControlNote::ticksToRead (const juce::String& words)
{
    // Integer maths in tenths of a second: 150 characters give 15 + 100 = 115 tenths, so 690
    // ticks; 30 characters give 35 tenths, 210 ticks, which the lower limit lifts to 240.
    const int seconds10 = 15 + (words.length() * 10) / 15; // tenths of a second
    return juce::jlimit (4 * ticksPerSecond, 12 * ticksPerSecond, seconds10 * ticksPerSecond / 10);
}

void ControlNote::show (const juce::String& message, juce::Rectangle<int> control, juce::Rectangle<int> area)
{
    text = message;
    const auto font = noteFont();
    lines = fitTextLines (text, font, (float) (maxWidth - 2 * padding), maxLines);
    float widest = 0.0f;
    for (auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidthFloat (line));
    const int w = juce::jlimit (minWidth, maxWidth, (int) std::ceil (widest) + 2 * padding);
    // The 4 taken off matches paint(), which insets the text by padding - 2 above and below. One
    // line gives 16 + 18 - 4 + 6 = 36 pixels.
    const int h = lines.size() * lineHeight + 2 * padding - 4 + arrowHeight;

    pointsUp = control.getBottom() + gapToControl + h <= area.getBottom();
    const int y = pointsUp ? control.getBottom() + gapToControl : control.getY() - gapToControl - h;
    // The inner jmax keeps the upper limit from falling below the lower one when the note is wider
    // than the area; the note then starts at the area's left edge.
    const int x =
        juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - w), control.getCentreX() - w / 2);
    setBounds (x, y, w, h);
    // Stays 12 pixels from either end, so the arrow's half base of 7 clears the 5-pixel rounded
    // corner even when the note was pushed sideways off its control's centre.
    arrowX = juce::jlimit (12.0f, (float) w - 12.0f, (float) (control.getCentreX() - x));

    ticksLeft = ticksToRead (text);
    // The component is reused, so a pause left from the previous message is replaced by where the
    // mouse is now.
    paused = isMouseOver();
    setAlpha (1.0f);
    setVisible (true);
    toFront (false);
    repaint();
    juce::AccessibilityHandler::postAnnouncement (text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

void ControlNote::dismiss()
{
    ticksLeft = 0;
    setVisible (false);
}

void ControlNote::tick()
{
    if (ticksLeft <= 0 || paused)
        return;
    if (--ticksLeft == 0)
        return dismiss();
    if (ticksLeft < fadeTicks)
        setAlpha ((float) ticksLeft / (float) fadeTicks);
}

void ControlNote::mouseEnter (const juce::MouseEvent&)
{
    // Held while read: back to full strength, the count waits.
    paused = true;
    setAlpha (1.0f);
    // A note caught late in its fade restarts from a full fade, so it doesn't drop from full
    // strength to a few percent on the first tick after the mouse leaves.
    ticksLeft = juce::jmax (ticksLeft, fadeTicks);
}

void ControlNote::mouseExit (const juce::MouseEvent&) { paused = false; }

void ControlNote::mouseDown (const juce::MouseEvent&) { dismiss(); }

void ControlNote::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto body =
        juce::Rectangle<float> (0.5f, pointsUp ? arrowHeight + 0.5f : 0.5f, w - 1.0f, h - (float) arrowHeight - 1.0f);
    const float tipY = pointsUp ? 0.5f : h - 0.5f;
    // The arrow's base reaches a pixel into the body, over the body's outline.
    const float baseY = pointsUp ? body.getY() + 1.0f : body.getBottom() - 1.0f;
    const juce::Point<float> left (arrowX - 7.0f, baseY), right (arrowX + 7.0f, baseY), tip (arrowX, tipY);
    juce::Path arrow;
    arrow.addTriangle (left, right, tip);

    const auto fill = Palette::panel.brighter (0.15f), edge = Palette::violet.withAlpha (0.8f);
    g.setColour (fill);
    g.fillRoundedRectangle (body, 5.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (body, 5.0f, 1.0f);
    // Filled after the body's outline to cover it where the arrow joins; only the two slanted
    // sides are then stroked, which leaves no line across the base.
    g.setColour (fill);
    g.fillPath (arrow);
    g.setColour (edge);
    g.drawLine ({ left, tip }, 1.0f);
    g.drawLine ({ tip, right }, 1.0f);

    g.setColour (Palette::cream);
    g.setFont (noteFont());
    auto area = body.reduced ((float) padding, (float) padding - 2.0f);
    for (auto& line : lines)
        g.drawText (line, area.removeFromTop ((float) lineHeight), juce::Justification::centredLeft, false);
}

} // namespace vrig
