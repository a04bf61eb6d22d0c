#pragma once
// What the editor says in place of a sample rate and a latency that are not
// running: the standalone app without an audio device (none chosen, or the
// one chosen failed or stopped). A plug-in's host brings the audio when it
// is ready, so there the editor shows what the plug-in will run at.
#include <juce_core/juce_core.h>

namespace vrig
{

class RigmontProcessor;

// "No audio device", or empty while audio runs or in a plug-in.
juce::String missingAudioText (const RigmontProcessor& processor);

} // namespace vrig
