#include "editor/ControlSlider.h"

namespace vrig
{

ControlSlider::ControlSlider()
{
    setWantsKeyboardFocus (true);
}

void ControlSlider::focusGained (FocusChangeType cause)
{
    focusFromKeyboard = cause != focusChangedByMouseClick;

    if (auto* owner = getParentComponent())
        owner->repaint();
}

void ControlSlider::focusLost (FocusChangeType)
{
    focusFromKeyboard = false;

    if (auto* owner = getParentComponent())
        owner->repaint();
}

void ControlSlider::valueChanged()
{
    if (auto* owner = getParentComponent())
        owner->repaint();
}

} // namespace vrig
