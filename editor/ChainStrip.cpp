#include "editor/ChainStrip.h"

namespace vrig
{
namespace
{
juce::String describePath (const ChainOrder& order)
{
    static const char* const pedals[] { "Gate", "Comp", "Drive", "Boost" };
    juce::StringArray stages { "Input" };
    for (auto kind : order)
        stages.add (pedals[juce::jlimit (0, 3, (int) kind)]);
    stages.addArray (juce::StringArray { "Amp", "Graphic EQ", "Cab", "Post EQ", "Mod", "Delay", "Doubler", "Reverb", "Output" });
    return stages.joinIntoString ("  >  ");
}
} // namespace

ChainStrip::ChainStrip()
    : PlaceholderDisplay ("ChainStrip")
{
    setDetail (describePath (order));
}

void ChainStrip::setOrder (const ChainOrder& newOrder)
{
    order = isValidChainOrder (newOrder) ? newOrder : defaultChainOrder;
    setDetail (describePath (order));
}

} // namespace vrig
