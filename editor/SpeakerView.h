#pragma once
// The speaker with the two microphones on it (stand-in face for now).
#include "editor/PlaceholderDisplay.h"

namespace vrig
{

class SpeakerView : public PlaceholderDisplay
{
public:
    SpeakerView() : PlaceholderDisplay ("SpeakerView") {}
};

} // namespace vrig
