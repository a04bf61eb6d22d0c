#pragma once
// The chromatic tuner (stand-in face for now).
#include "editor/PlaceholderDisplay.h"

namespace vrig
{

class TunerPanel : public PlaceholderDisplay
{
public:
    TunerPanel() : PlaceholderDisplay ("TunerPanel") {}

    // The tick's analysis step; nothing to analyse yet.
    void tunerUpdate() {}
};

} // namespace vrig
