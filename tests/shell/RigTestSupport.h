#pragma once
// Helpers for the tests of what a player does to the whole rig (undo, the
// compare, MIDI, presets): the rig as its state describes it, and edits as
// the editor makes them.
#include "support/CaptureTestFiles.h"
#include "support/StateTestSupport.h"

namespace vrig::test
{

// The sounding setting as the state saves it: the parameters and every
// root attribute, without what the state keeps beside it (the compare's
// other setting, the MIDI bindings).
inline std::unique_ptr<juce::XmlElement> rigXml (RigmontProcessor& p)
{
    auto xml = xmlOf (saveState (p));
    for (auto* name : { "COMPARE", "MIDI" })
        xml->deleteAllChildElementsWithTagName (name);
    return xml;
}

// Whether two rigs are the same, attribute order aside.
inline bool sameRig (const juce::XmlElement& a, const juce::XmlElement& b) { return a.isEquivalentTo (&b, true); }

// A parameter edit as the editor makes it: one gesture from press to release.
inline void dragTo (RigmontProcessor& p, const juce::String& id, std::initializer_list<float> values)
{
    auto* parameter = p.getParameterState().getParameter (id);
    parameter->beginChangeGesture();
    for (float value : values)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

} // namespace vrig::test
