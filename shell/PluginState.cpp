#include "shell/PluginState.h"

#include "shell/OutsideXml.h"
#include "shell/RigmontProcessor.h"

#include <cmath>

namespace vrig
{
namespace
{
const char* const impulseAttributes[2] = { "irA", "irB" };
const char* const sourceParameters[2] = { "micASource", "micBSource" };
// Written only while the rig differs from its preset, so an unedited state
// reads as it always has.
const juce::Identifier editedAttribute ("presetEdited");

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

juce::String textAttribute (const juce::ValueTree& tree, const char* name)
{
    const auto& attribute = tree.getProperty (name);
    return attribute.isString() ? attribute.toString() : juce::String();
}

} // namespace

void writeExtraState (RigmontProcessor& processor, juce::ValueTree& tree)
{
    tree.setProperty ("order", juce::String (formatChainOrder (processor.getChainOrder())), nullptr);
    // A file that was unavailable at the last restore is saved as it was
    // given: the project keeps it for when the file is back.
    for (int slot = 0; slot < 2; ++slot)
        tree.setProperty (impulseAttributes[slot], processor.getCabinetImpulses().getSavedPath (slot), nullptr);
    // Beside the impulse paths: older builds ignore it and play their model.
    tree.setProperty ("capture", processor.getSavedCapturePath(), nullptr);
}

void applyExtraState (RigmontProcessor& processor, const juce::ValueTree& tree)
{
    processor.setChainOrder (parseChainOrder (tree.getProperty ("order").toString().toRawUTF8()));

    for (int slot = 0; slot < 2; ++slot)
        restoreImpulseFile (processor, slot, textAttribute (tree, impulseAttributes[slot]));
    processor.restoreCapture (textAttribute (tree, "capture"));

    processor.setRestoreMessage (describeUnavailableFiles ({
        { processor.getUnavailableImpulse (0), "mic A", false },
        { processor.getUnavailableImpulse (1), "mic B", false },
        { processor.getUnavailableCapture(), "capture", true },
    }));
}

// The source parameters stay as the state has them throughout: a slot set to
// "IR File" without a loaded file plays the built-in microphone.
void restoreImpulseFile (RigmontProcessor& processor, int slot, const juce::String& path)
{
    auto& impulses = processor.getCabinetImpulses();
    if (path.isEmpty())
    {
        impulses.emptySlot (slot);
        return;
    }
    // Only a full path is looked for (a relative one would depend on the
    // folder the host runs in), but any path is kept, like one on a drive
    // that is not mounted.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        impulses.keepUnavailable (slot, { path, false, {} });
        return;
    }
    if (path == processor.getImpulsePath (slot))
        return;

    // Loading switches the slot's source (and mic B) on; the values the
    // caller has (the state's) win.
    auto& parameters = processor.getParameterState();
    auto* source = parameters.getParameter (sourceParameters[slot]);
    auto* micBOn = parameters.getParameter ("micBOn");
    const float sourceValue = source->getValue(), micBOnValue = micBOn->getValue();
    if (auto problem = processor.loadImpulseFile (slot, juce::File (path)); problem.isNotEmpty())
        impulses.keepUnavailable (slot, { path, true, problem });
    source->setValueNotifyingHost (sourceValue);
    micBOn->setValueNotifyingHost (micBOnValue);
}

void replaceParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& restored)
{
    // A copy: the live tree must share nothing with the caller's, which may
    // be kept (a compare setting, an undo step) and must not follow the rig.
    auto tree = restored.createCopy();
    // A child whose value is not a plain number is left out, and so is
    // whatever is not a parameter.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (! child.hasType ("PARAM") || (child.hasProperty ("value") && ! isPlainNumber (child.getProperty ("value"))))
            tree.removeChild (i, nullptr);
    }
    tree.removeProperty (editedAttribute, nullptr);

    // A parameter the tree does not mention keeps its current value. The
    // framework would give it its default, so its child is added here. The
    // capture's parameters are the exception: a state or preset without
    // them was saved by a build that had no captures or no capture sizes,
    // and it sounded as their defaults do (the model, the full capture).
    for (auto* parameter : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || tree.getChildWithProperty ("id", ranged->paramID).isValid())
            continue;
        const bool addedWithCaptures = findParameterIndex (ranged->paramID.toRawUTF8()) >= toIndex (Param::ampSource);
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", ranged->paramID, nullptr);
        child.setProperty ("value",
                           ranged->convertFrom0to1 (addedWithCaptures ? ranged->getDefaultValue() : ranged->getValue()),
                           nullptr);
        tree.appendChild (child, nullptr);
    }
    parameters.replaceState (tree);
}

void markPresetUnedited (RigmontProcessor& processor, PresetSelection& selection)
{
    selection.baseline = RigSnapshot::of (processor);
}

bool isPresetEdited (RigmontProcessor& processor, const PresetSelection& selection)
{
    return ! selection.baseline || ! selection.baseline->soundsLike (RigSnapshot::of (processor));
}

juce::ValueTree captureSetting (RigmontProcessor& processor, const PresetSelection& selection)
{
    auto copy = processor.getParameterState().copyState();
    writeExtraState (processor, copy);
    copy.setProperty ("program", selection.program, nullptr);
    copy.setProperty ("presetName", selection.presetName, nullptr);
    if (isPresetEdited (processor, selection))
        copy.setProperty (editedAttribute, 1, nullptr);
    else
        copy.removeProperty (editedAttribute, nullptr);
    return copy;
}

void applySetting (RigmontProcessor& processor, PresetSelection& selection, const juce::ValueTree& setting)
{
    selection.program = programFromTree (setting, processor.getNumPrograms());
    selection.presetName = setting.getProperty ("presetName", "Default").toString();
    selection.presetFile = juce::File();
    replaceParameterState (processor.getParameterState(), setting);
    applyExtraState (processor, setting);
    if ((bool) setting.getProperty (editedAttribute, false))
        selection.baseline.reset();
    else
        markPresetUnedited (processor, selection);
}

void writeStateBlob (RigmontProcessor& processor, const PresetSelection& selection, juce::MemoryBlock& destination)
{
    auto state = captureSetting (processor, selection);
    // Beside the sounding setting, as children older builds ignore: the other
    // compare setting and the MIDI mappings.
    processor.getCompare().writeTo (state);
    processor.getMidiControl().writeTo (state);
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool restoreStateBlob (RigmontProcessor& processor, PresetSelection& selection, const void* data, int sizeInBytes,
                       juce::String* problem)
{
    auto& parameters = processor.getParameterState();
    juce::String refusal;
    const auto xml = readStateXml (data, sizeInBytes, refusal);
    if (problem != nullptr)
        *problem = refusal;
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return false;

    applySetting (processor, selection, tree);
    processor.getCompare().restoreFrom (tree);
    processor.getMidiControl().restoreFrom (tree);
    return true;
}

} // namespace vrig
