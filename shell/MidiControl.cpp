/*
 * Turns raw MIDI into parameter moves, new bindings and program changes. Accepted messages are
 * packed into small requests in a ring by record; applyPending later takes them out in arrival
 * order, sending controllers through applyController and program numbers to the callback. Bindings
 * made by learning, by a direct call or from a restored state all go through bind, which keeps the
 * list sorted and each parameter on one controller.
 */
#include "shell/MidiControl.h"

#include <algorithm>

namespace vrig
{

MidiControl::MidiControl (juce::AudioProcessor& p) : processor (p) {}

void MidiControl::record (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        // Read from the raw bytes: making a MidiMessage of a long system
        // exclusive message would allocate.
        if (event.numBytes < 2 || event.data == nullptr)
            continue;
        // The low four bits are the channel and are dropped, so a control change on channel 4
        // (0xb3) is treated like one on channel 1 (0xb0).
        const auto status = (uint8_t) (event.data[0] & 0xf0);
        Request request;
        if (status == 0xb0 && event.numBytes >= 3)
            request = { controllerRequest, (uint8_t) (event.data[1] & 0x7f), (uint8_t) (event.data[2] & 0x7f) };
        else if (status == 0xc0)
            request = { programRequest, (uint8_t) (event.data[1] & 0x7f), 0 };
        else
            continue;

        // When the ring is full both block sizes are 0 and the request is dropped. The slot is
        // published as scope is destroyed, after the request is stored, so the reader never sees
        // it half written.
        const auto scope = queue.write (1);
        if (scope.blockSize1 > 0)
            requests[(size_t) scope.startIndex1] = request;
        else if (scope.blockSize2 > 0)
            requests[(size_t) scope.startIndex2] = request;
    }
}

bool MidiControl::applyPending()
{
    bool changed = false;
    while (queue.getNumReady() > 0)
    {
        Request request;
        {
            // The inner block ends the read before anything is applied, so the slot is already
            // free and a callback that re-enters applyPending starts at the next request.
            const auto scope = queue.read (1);
            request = requests[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        }
        if (request.kind == programRequest)
        {
            if (onProgramChange != nullptr)
                onProgramChange (request.number);
            changed = true;
        }
        else if (request.kind == controllerRequest)
        {
            applyController (request.number, request.value);
            changed = true;
        }
    }
    return changed;
}

void MidiControl::applyController (int controller, int value)
{
    // While learning, a controller moves no parameter, not even one it is already bound to.
    if (learning.isNotEmpty())
    {
        // Hosts and devices send channel mode messages (all notes off,
        // reset all controllers, ...) on their own, at a transport stop or
        // a connection: no control the player moved, so learning waits on.
        if (controller < firstChannelModeMessage)
            bind (controller, learning);
        return;
    }
    // A controller bound to nothing changes nothing.
    for (const auto& mapping : mappings)
        if (mapping.controller == controller)
            if (auto* parameter = findParameter (mapping.parameterId))
                if (const float target = normalisedValueFor (*parameter, value); target != parameter->getValue())
                    parameter->setValueNotifyingHost (target);
}

float MidiControl::normalisedValueFor (const juce::RangedAudioParameter& parameter, int controllerValue)
{
    const int value = juce::jlimit (0, 127, controllerValue);
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return value >= 64 ? 1.0f : 0.0f;
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // Equal bands of the controller's travel, one per entry.
        const int entries = juce::jmax (1, choice->choices.size());
        // With 3 entries, values 0 to 42 give index 0, 43 to 85 give 1 (43 * 3 / 128 = 1) and 86
        // to 127 give 2.
        const int index = juce::jmin (entries - 1, value * entries / 128);
        return parameter.convertTo0to1 ((float) index);
    }
    return (float) value / 127.0f;
}

void MidiControl::startLearning (const juce::String& parameterId)
{
    learning = findParameter (parameterId) != nullptr ? parameterId : juce::String();
    ++version;
}

void MidiControl::stopLearning()
{
    if (learning.isEmpty())
        return;
    learning.clear();
    ++version;
}

bool MidiControl::bind (int controller, const juce::String& parameterId)
{
    if (! juce::isPositiveAndBelow (controller, 128) || findParameter (parameterId) == nullptr)
        return false;
    // Dropping the old binding first keeps a parameter on one controller: binding 7 and then 10
    // leaves only 10. It follows the checks, so a refused call leaves the old binding in place.
    forget (parameterId);
    mappings.push_back ({ controller, parameterId });
    sortMappings();
    // When called from applyController, parameterId refers to learning itself, so this clear
    // empties it too. Do not use parameterId below this point.
    if (learning == parameterId)
        learning.clear();
    ++version;
    return true;
}

void MidiControl::forget (const juce::String& parameterId)
{
    const auto removed = std::remove_if (mappings.begin(), mappings.end(),
                                         [&] (const MidiMapping& m) { return m.parameterId == parameterId; });
    if (removed == mappings.end())
        return;
    mappings.erase (removed, mappings.end());
    ++version;
}

int MidiControl::controllerFor (const juce::String& parameterId) const
{
    for (const auto& mapping : mappings)
        if (mapping.parameterId == parameterId)
            return mapping.controller;
    return -1;
}

void MidiControl::writeTo (juce::ValueTree& state) const
{
    // Removing the old child first means saving twice into one tree does not leave two lists.
    state.removeChild (state.getChildWithName ("MIDI"), nullptr);
    if (mappings.empty())
        return;
    juce::ValueTree midi ("MIDI");
    for (const auto& mapping : mappings)
    {
        juce::ValueTree map ("MAP");
        map.setProperty ("cc", mapping.controller, nullptr);
        map.setProperty ("id", mapping.parameterId, nullptr);
        midi.appendChild (map, nullptr);
    }
    state.appendChild (midi, nullptr);
}

void MidiControl::restoreFrom (const juce::ValueTree& state)
{
    mappings.clear();
    learning.clear();
    // A damaged binding (no such parameter, a number that is no controller)
    // is left out; the others stay.
    for (const auto& map : state.getChildWithName ("MIDI"))
    {
        const auto cc = map.getProperty ("cc").toString().trim();
        // Three digits at most rule out integer overflow; 128 to 999 pass here but are refused by
        // bind. When two entries name the same parameter, the later one wins.
        if (map.hasType ("MAP") && cc.isNotEmpty() && cc.length() <= 3 && cc.containsOnly ("0123456789"))
            bind (cc.getIntValue(), map.getProperty ("id").toString());
    }
    // Needed even when nothing was bound above, since old bindings or a learning may have been
    // cleared.
    ++version;
}

juce::RangedAudioParameter* MidiControl::findParameter (const juce::String& id) const
{
    if (id.isEmpty())
        return nullptr;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->paramID == id)
            return ranged;
    return nullptr;
}

void MidiControl::sortMappings()
{
    // Parameter order is the processor's (the host's) order.
    const auto indexOf = [this] (const juce::String& id) {
        auto* parameter = findParameter (id);
        return parameter != nullptr ? parameter->getParameterIndex() : -1;
    };
    std::stable_sort (mappings.begin(), mappings.end(), [&] (const MidiMapping& a, const MidiMapping& b) {
        // Parameter positions are compared only between bindings of the same controller.
        return a.controller != b.controller ? a.controller < b.controller
                                            : indexOf (a.parameterId) < indexOf (b.parameterId);
    });
}

} // namespace vrig
