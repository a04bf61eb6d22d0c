/*
 * Reads a slot's source parameter and impulse name; any slot other than 0 is treated as mic B.
 */
#include "editor/MicFiles.h"

#include "shell/RigmontProcessor.h"

namespace vrig
{

bool micPlaysImpulseFile (RigmontProcessor& processor, int slot)
{
    auto* source = processor.getParameterState().getRawParameterValue (slot == 0 ? "micASource" : "micBSource");
    return source != nullptr && source->load() > 0.5f && processor.getImpulseName (slot).isNotEmpty();
}

} // namespace vrig
