/*
 * Returns its notice only when the wrapper is the standalone one and the processor reports no
 * running audio.
 */
#include "editor/AudioStatus.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{

juce::String missingAudioText (const RigmontProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || processor.isAudioRunning())
        return {};
    return "No audio device";
}

} // namespace vrig
