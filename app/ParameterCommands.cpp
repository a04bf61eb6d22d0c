#include "ParameterCommands.h"

#include <algorithm>

namespace vrig
{
namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == id)
            return ranged;
    return nullptr;
}

int editDistance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> row ((size_t) y.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;
    for (int i = 1; i <= x.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= y.length(); ++j)
        {
            const int above = row[(size_t) j];
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row.back();
}

bool parseReal (const juce::String& text, double& value)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789+-.eE"))
        return false;
    value = t.getDoubleValue();
    return std::isfinite (value);
}

juce::String numberText (float v) { return juce::String (v, 2).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); }
} // namespace

juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String text;
    int index = 0;
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (ranged == nullptr)
            continue;
        const auto& range = ranged->getNormalisableRange();
        juce::String rangeText;
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p))
            rangeText = "0.." + juce::String (choice->choices.size() - 1) + " (" + choice->choices.joinIntoString ("|") + ")";
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
            rangeText = "0..1 (off|on)";
        else
            rangeText = numberText (range.start) + ".." + numberText (range.end);
        const float def = range.convertFrom0to1 (ranged->getDefaultValue());
        text << index++ << "\t" << ranged->paramID << "\t" << ranged->getName (64) << "\t" << rangeText << "\t"
             << numberText (def) << "\t" << ranged->getLabel() << "\n";
    }
    return text;
}

juce::StringArray closestParameterIds (juce::AudioProcessor& processor, const juce::String& id, int count)
{
    std::vector<std::pair<int, juce::String>> scored;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            scored.emplace_back (editDistance (id, ranged->paramID), ranged->paramID);
    std::stable_sort (scored.begin(), scored.end(), [] (auto& a, auto& b) { return a.first < b.first; });
    juce::StringArray result;
    for (int i = 0; i < count && i < (int) scored.size(); ++i)
        result.add (scored[(size_t) i].second);
    return result;
}

juce::String setParameterFromText (juce::AudioProcessor& processor, const juce::String& id, const juce::String& valueText)
{
    auto* parameter = findParameter (processor, id);
    if (parameter == nullptr)
        return "unknown parameter '" + id + "'; did you mean " + closestParameterIds (processor, id).joinIntoString (", ") + "?";

    double value = 0.0;
    const auto text = valueText.trim();
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter); choice != nullptr && choice->choices.contains (text, true))
        value = choice->choices.indexOf (text, true);
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr && (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("true")))
        value = 1.0;
    else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr && (text.equalsIgnoreCase ("off") || text.equalsIgnoreCase ("false")))
        value = 0.0;
    else if (! parseReal (text, value))
        return "parameter " + id + " needs a number, not '" + valueText + "' (see --list-params)";

    // Out-of-range values are clamped and snapped to the parameter's grid,
    // exactly as a host's automation would be.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
    return {};
}

} // namespace vrig
