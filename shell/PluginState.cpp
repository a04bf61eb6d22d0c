// The state blob the host keeps in its project: the parameter tree plus the
// chain order, the impulse paths, the program and the preset name.
#include "shell/RigmontProcessor.h"

#include <cmath>

namespace vrig
{
namespace
{
const char* const impulseAttributes[2] = { "irA", "irB" };
const char* const sourceParameters[2] = { "micASource", "micBSource" };

// Digits with an optional sign, point and exponent, and finite: the only
// text that may become a parameter value. Anything else would reach the
// engine as NaN, infinity or whatever prefix happens to parse.
bool isPlainNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return std::isfinite ((double) value);
    if (! value.isString())
        return false;

    const auto text = value.toString().trim();
    int i = 0, digits = 0;
    const auto skipDigits = [&] {
        int n = 0;
        for (; i < text.length() && juce::CharacterFunctions::isDigit (text[i]); ++i)
            ++n;
        return n;
    };
    if (text[i] == '-' || text[i] == '+')
        ++i;
    digits += skipDigits();
    if (text[i] == '.')
    {
        ++i;
        digits += skipDigits();
    }
    if (digits == 0)
        return false;
    if (text[i] == 'e' || text[i] == 'E')
    {
        ++i;
        if (text[i] == '-' || text[i] == '+')
            ++i;
        if (skipDigits() == 0)
            return false;
    }
    return i == text.length() && std::isfinite (text.getDoubleValue());
}

// The saved program: a factory preset's index, or -1 after a user preset.
// Anything else (not an integer, or no such program) reads as absent.
int programFromTree (const juce::ValueTree& tree, int numPrograms)
{
    const auto text = tree.getProperty ("program").toString().trim();
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    if (digits.isEmpty() || digits.length() > 4 || ! digits.containsOnly ("0123456789"))
        return 0;
    const int program = text.getIntValue();
    return program >= -1 && program < numPrograms ? program : 0;
}
} // namespace

void RigmontProcessor::writeExtraState (juce::ValueTree& tree)
{
    tree.setProperty ("order", juce::String (formatChainOrder (getChainOrder())), nullptr);
    for (int slot = 0; slot < 2; ++slot)
        tree.setProperty (impulseAttributes[slot], getImpulsePath (slot), nullptr);
}

void RigmontProcessor::applyExtraState (const juce::ValueTree& tree)
{
    setChainOrder (parseChainOrder (tree.getProperty ("order").toString().toRawUTF8()));

    for (int slot = 0; slot < 2; ++slot)
    {
        const auto& attribute = tree.getProperty (impulseAttributes[slot]);
        const auto path = attribute.isString() ? attribute.toString() : juce::String();

        // Only a full path counts: a relative one would depend on whatever
        // folder the host happens to run in.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        {
            emptyImpulseSlot (slot); // the source parameters stay as the state has them
            continue;
        }
        if (path == getImpulsePath (slot))
            continue;

        // Loading switches the slot's source (and mic B) on; the state's own
        // values of those parameters win.
        auto* source = parameters.getParameter (sourceParameters[slot]);
        auto* micBOn = parameters.getParameter ("micBOn");
        const float sourceValue = source->getValue(), micBOnValue = micBOn->getValue();
        loadImpulseFile (slot, juce::File (path)); // a file that cannot be read leaves the slot as it was
        source->setValueNotifyingHost (sourceValue);
        micBOn->setValueNotifyingHost (micBOnValue);
    }
}

void RigmontProcessor::replaceParameterState (juce::ValueTree tree)
{
    // A child whose value is not a plain number is left out.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasProperty ("value") && ! isPlainNumber (child.getProperty ("value")))
            tree.removeChild (i, nullptr);
    }

    // A parameter the tree does not mention keeps its current value. The
    // framework would give it its default, so its child is added here.
    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || tree.getChildWithProperty ("id", ranged->paramID).isValid())
            continue;
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value", ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        tree.appendChild (child, nullptr);
    }
    parameters.replaceState (tree);
}

void RigmontProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto copy = parameters.copyState();
    writeExtraState (copy);
    copy.setProperty ("program", currentProgram, nullptr);
    copy.setProperty ("presetName", currentPresetName, nullptr);
    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void RigmontProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! restoreState (data, sizeInBytes) || wrapperType != wrapperType_LV2)
        return;
    // The LV2 wrapper sends the host only the values that changed; a host
    // whose copies are not the defaults (jalv's start at 0) would go on
    // showing the others wrong, so every value is sent after a state load.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

bool RigmontProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return false;
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    currentProgram = programFromTree (tree, getNumPrograms());
    currentPresetName = tree.getProperty ("presetName", "Default").toString();
    replaceParameterState (tree);
    applyExtraState (tree);
    return true;
}

} // namespace vrig
