// After anything that sets the whole rig at once, every parameter reports
// exactly the value it was given, whatever automation left before.
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vrig;
using namespace vrig::test;

namespace
{
using Apply = std::function<void (RigmontProcessor&)>;

struct BulkPath
{
    const char* name;
    Apply apply;
};

// Fractional positions everywhere, as a host drawing automation leaves them.
void automateEverything (RigmontProcessor& p, int seed)
{
    juce::Random random (seed);
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (0.02f + 0.96f * random.nextFloat());
}

// A rig with every switch both ways and values off their defaults.
juce::MemoryBlock savedRig (int seed)
{
    RigmontProcessor p;
    automateEverything (p, seed);
    return saveState (p);
}

// A processor that went through the same path untouched is the reference:
// its parameters only ever held exact values.
void expectSameAsUntouched (const Apply& apply, int seed)
{
    RigmontProcessor automated, untouched;
    automateEverything (automated, seed + 1000);
    apply (automated);
    apply (untouched);

    const auto& params = automated.getParameters();
    for (int i = 0; i < params.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (parameter, nullptr);
        const float value = parameter->getValue();
        EXPECT_EQ (value, untouched.getParameters()[i]->getValue()) << parameter->paramID;
        // On a step of the range: switches 0 or 1, choices an item.
        EXPECT_EQ (value, parameter->convertTo0to1 (parameter->convertFrom0to1 (value))) << parameter->paramID;
        if (params[i]->isBoolean())
        {
            EXPECT_TRUE (value == 0.0f || value == 1.0f) << parameter->paramID;
        }
    }
}
} // namespace

TEST (ReportedValues, ExactAfterEveryBulkChange)
{
    TemporaryHome home;
    const auto presetFile = [] (int seed) {
        RigmontProcessor p;
        restore (p, savedRig (seed));
        const auto name = "Rig " + juce::String (seed);
        p.saveUserPreset (name);
        return RigmontProcessor::presetsFolder().getChildFile (name + ".vrig");
    };

    for (const int seed : { 1, 2, 3 })
    {
        const auto state = savedRig (seed);
        const auto file = presetFile (seed);
        ASSERT_TRUE (file.existsAsFile());
        const BulkPath paths[] = {
            { "state restore", [&] (RigmontProcessor& p) { restore (p, state); } },
            { "program change", [&] (RigmontProcessor& p) { p.setCurrentProgram (seed * 5 % p.getNumPrograms()); } },
            { "user preset", [&] (RigmontProcessor& p) { ASSERT_TRUE (p.loadUserPreset (file)); } },
        };
        for (const auto& path : paths)
        {
            SCOPED_TRACE (std::string (path.name) + ", seed " + std::to_string (seed));
            expectSameAsUntouched (path.apply, seed);
        }
    }
}

TEST (ReportedValues, RestoredValuesMatchTheSavedState)
{
    const auto state = savedRig (9);
    const auto xml = xmlOf (state);
    ASSERT_NE (xml, nullptr);

    RigmontProcessor p;
    automateEverything (p, 10);
    restore (p, state);
    int checked = 0;
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        auto* parameter = p.getParameterState().getParameter (child->getStringAttribute ("id"));
        ASSERT_NE (parameter, nullptr);
        const auto saved = (float) child->getDoubleAttribute ("value");
        EXPECT_EQ (parameter->getValue(), parameter->convertTo0to1 (saved))
            << parameter->paramID << " saved as " << saved;
        ++checked;
    }
    EXPECT_EQ (checked, numParameters);
}
