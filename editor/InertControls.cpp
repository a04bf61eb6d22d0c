#include "editor/InertControls.h"

namespace vrig
{

void setInert (juce::Component& control, bool inert, float liveAlpha, float alphaWhileInert)
{
    if (control.isEnabled() == inert)
        control.setEnabled (! inert);
    const float alpha = inert ? alphaWhileInert : liveAlpha;
    // The component keeps its alpha in 8 bits: compare at that precision.
    if (std::abs (control.getAlpha() - alpha) > 0.5f / 255.0f)
        control.setAlpha (alpha);
}

} // namespace vrig
