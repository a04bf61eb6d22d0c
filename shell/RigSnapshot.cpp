#include "shell/RigSnapshot.h"

#include "shell/PluginState.h"
#include "shell/RigmontProcessor.h"

#include <cmath>

namespace vrig
{
namespace
{
// A host that hands a value back through its own units (LV2 control ports
// carry real units) may change its last bits; nothing audible moves by less.
constexpr float sameValueTolerance = 1.0e-6f;

bool sameValue (float a, float b) noexcept { return std::abs (a - b) <= sameValueTolerance; }
} // namespace

RigSnapshot RigSnapshot::of (RigmontProcessor& processor)
{
    RigSnapshot snapshot;
    const auto& parameters = processor.getParameters();
    snapshot.values.reserve ((size_t) parameters.size());
    for (auto* parameter : parameters)
        snapshot.values.push_back (parameter->getValue());
    snapshot.order = processor.getChainOrder();
    // The paths as a state saves them: a file missing since a restore is
    // part of the setting too.
    for (int slot = 0; slot < 2; ++slot)
        snapshot.impulsePaths[slot] = processor.getCabinetImpulses().getSavedPath (slot);
    snapshot.capturePath = processor.getSavedCapturePath();
    return snapshot;
}

bool RigSnapshot::soundsLike (const RigSnapshot& other) const
{
    if (values.size() != other.values.size() || order != other.order || capturePath != other.capturePath)
        return false;
    for (int slot = 0; slot < 2; ++slot)
        if (impulsePaths[slot] != other.impulsePaths[slot])
            return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (! sameValue (values[i], other.values[i]))
            return false;
    return true;
}

void RigSnapshot::restoreOver (RigmontProcessor& processor, const RigSnapshot& from) const
{
    for (int slot = 0; slot < 2; ++slot)
        if (impulsePaths[slot] != from.impulsePaths[slot])
            restoreImpulseFile (processor, slot, impulsePaths[slot]);
    if (capturePath != from.capturePath)
        processor.restoreCapture (capturePath);
    if (order != from.order)
        processor.setChainOrder (order);

    const auto& parameters = processor.getParameters();
    const auto count = juce::jmin ((size_t) parameters.size(), values.size(), from.values.size());
    for (size_t i = 0; i < count; ++i)
    {
        // What the step did not change stays where it is now, wherever a host
        // has moved it since; restoring a file above kept every value.
        if (sameValue (values[i], from.values[i]))
            continue;
        auto* parameter = parameters[(int) i];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (values[i]);
        parameter->endChangeGesture();
    }
}

int RigSnapshot::sizeInBytes() const
{
    int bytes = (int) sizeof (*this) + (int) (values.size() * sizeof (float)) + capturePath.length();
    for (const auto& path : impulsePaths)
        bytes += path.length();
    return bytes;
}

} // namespace vrig
