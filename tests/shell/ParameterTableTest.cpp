// The parameter set against a table written out independently of the code
// that builds it: IDs, order, kinds, ranges, defaults and skew centres.
#include "shell/RigmontProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Picks the JUCE class a row's parameter must have, and so which checks the switch below runs. F
// and K both mean AudioParameterFloat with its step compared; K also requires an empty unit label.
// For B and C only the class is checked there, so their interval column is not compared.
enum Kind
{
    F,
    K,
    B,
    C
};

struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    // A centre of 0 stands for a linear range, so a row cannot ask for a skew centred on zero or
    // below. A choice with 4 entries has end 3, as drvType does, because the range covers indices.
    float start, end, interval, centre, def; // choices: end = last index, def = index
};

// The row number is the parameter's index, so a row inserted in the middle shifts those after it
// and fails their ID checks. New parameters go at the end, as the last two did.
const Row expected[] = {
    { "inGain", "Input Gain", F, -24, 24, 0.1f, 0, 0 },
    { "gateOn", "Gate", B, 0, 1, 1, 0, 0 },
    { "gateThreshold", "Gate Threshold", F, -90, -10, 0.1f, 0, -60 },
    { "gateRelease", "Gate Release", F, 5, 1000, 0.1f, 80, 80 },
    { "gateTrack", "Gate Tracks Amp", B, 0, 1, 1, 0, 1 },
    { "compOn", "Compressor", B, 0, 1, 1, 0, 0 },
    { "compSustain", "Comp Sustain", K, 0, 10, 0.01f, 0, 5 },
    { "compAttack", "Comp Attack", F, 0.1f, 100, 0.01f, 10, 10 },
    { "compLevel", "Comp Level", F, -12, 12, 0.1f, 0, 0 },
    { "compBlend", "Comp Blend", F, 0, 100, 1, 0, 100 },
    { "drvOn", "Drive", B, 0, 1, 1, 0, 0 },
    { "drvType", "Drive Type", C, 0, 3, 1, 0, 0 },
    { "drvDrive", "Drive Amount", K, 0, 10, 0.01f, 0, 3 },
    { "drvTone", "Drive Tone", K, 0, 10, 0.01f, 0, 5 },
    { "drvLevel", "Drive Level", F, -24, 12, 0.1f, 0, 0 },
    { "drvBlend", "Drive Blend", F, 0, 100, 1, 0, 100 },
    { "bstOn", "Boost", B, 0, 1, 1, 0, 0 },
    { "bstGain", "Boost Gain", F, 0, 24, 0.1f, 0, 8 },
    { "bstTight", "Boost Tight", F, 20, 800, 1, 150, 120 },
    { "bstTone", "Boost Tone", K, 0, 10, 0.01f, 0, 5 },
    { "ampOn", "Amp", B, 0, 1, 1, 0, 1 },
    { "ampModel", "Amp Model", C, 0, 7, 1, 0, 1 },
    { "ampGain", "Amp Gain", K, 0, 10, 0.01f, 0, 5 },
    { "ampBass", "Amp Bass", K, 0, 10, 0.01f, 0, 5 },
    { "ampMid", "Amp Middle", K, 0, 10, 0.01f, 0, 5 },
    { "ampTreble", "Amp Treble", K, 0, 10, 0.01f, 0, 5 },
    { "ampPresence", "Amp Presence", K, 0, 10, 0.01f, 0, 5 },
    { "ampDepth", "Amp Resonance", K, 0, 10, 0.01f, 0, 5 },
    { "ampMaster", "Amp Master", K, 0, 10, 0.01f, 0, 5 },
    { "ampLevel", "Amp Output", F, -24, 12, 0.1f, 0, 0 },
    { "ampBright", "Amp Bright", B, 0, 1, 1, 0, 0 },
    { "ampSag", "Amp Sag", F, 0, 100, 1, 0, 50 },
    { "ampBlend", "Clean Low Blend", F, 0, 100, 1, 0, 0 },
    { "ampMidFreq", "Mid Frequency", C, 0, 4, 1, 0, 2 },
    { "ampUltraLo", "Ultra Lo", B, 0, 1, 1, 0, 0 },
    { "ampUltraHi", "Ultra Hi", B, 0, 1, 1, 0, 0 },
    { "geqOn", "Graphic EQ", B, 0, 1, 1, 0, 0 },
    { "geq1", "GEQ 80 Hz", F, -12, 12, 0.1f, 0, 0 },
    { "geq2", "GEQ 240 Hz", F, -12, 12, 0.1f, 0, 0 },
    { "geq3", "GEQ 750 Hz", F, -12, 12, 0.1f, 0, 0 },
    { "geq4", "GEQ 2.2 kHz", F, -12, 12, 0.1f, 0, 0 },
    { "geq5", "GEQ 6.6 kHz", F, -12, 12, 0.1f, 0, 0 },
    { "modOn", "Modulation", B, 0, 1, 1, 0, 0 },
    { "modMode", "Modulation Type", C, 0, 2, 1, 0, 0 },
    { "modRate", "Mod Rate", F, 0.02f, 8, 0.01f, 0.8f, 0.6f },
    { "modDepth", "Mod Depth", F, 0, 100, 1, 0, 50 },
    { "modFeedback", "Mod Feedback", F, 0, 90, 1, 0, 20 },
    { "modMix", "Mod Mix", F, 0, 100, 1, 0, 35 },
    { "dlyOn", "Delay", B, 0, 1, 1, 0, 0 },
    { "dlyMode", "Delay Type", C, 0, 3, 1, 0, 0 },
    { "dlyTime", "Delay Time", F, 10, 2000, 1, 300, 380 },
    { "dlySync", "Delay Sync", C, 0, 13, 1, 0, 0 },
    { "dlyFeedback", "Delay Feedback", F, 0, 95, 1, 0, 30 },
    { "dlyHp", "Delay Low Cut", F, 20, 2000, 1, 250, 200 },
    { "dlyLp", "Delay High Cut", F, 1000, 20000, 1, 6000, 5000 },
    { "dlyDuck", "Delay Ducking", F, 0, 100, 1, 0, 40 },
    { "dlyWidth", "Delay Width", F, 0, 100, 1, 0, 80 },
    { "dlyMix", "Delay Level", F, 0, 100, 1, 0, 20 },
    { "cabOn", "Cabinet", B, 0, 1, 1, 0, 1 },
    { "cabModel", "Cabinet Model", C, 0, 6, 1, 0, 0 },
    { "cabLowCut", "Cab Low Cut", F, 20, 400, 1, 80, 20 },
    { "cabHighCut", "Cab High Cut", F, 2000, 20000, 1, 8000, 20000 },
    { "micASource", "Mic A Source", C, 0, 1, 1, 0, 0 },
    { "micAType", "Mic A Model", C, 0, 4, 1, 0, 0 },
    { "micAPos", "Mic A Position", F, 0, 100, 0.1f, 0, 25 },
    { "micADist", "Mic A Distance", F, 1, 100, 0.1f, 10, 2 },
    { "micBOn", "Mic B", B, 0, 1, 1, 0, 0 },
    { "micBSource", "Mic B Source", C, 0, 1, 1, 0, 0 },
    { "micBType", "Mic B Model", C, 0, 4, 1, 0, 2 },
    { "micBPos", "Mic B Position", F, 0, 100, 0.1f, 0, 50 },
    { "micBDist", "Mic B Distance", F, 1, 100, 0.1f, 10, 8 },
    { "micBInvert", "Mic B Polarity", B, 0, 1, 1, 0, 0 },
    { "micMix", "Mic Blend", F, 0, 100, 1, 0, 40 },
    { "eqOn", "Post EQ", B, 0, 1, 1, 0, 0 },
    { "eq1Freq", "EQ Low Freq", F, 30, 600, 1, 100, 100 },
    { "eq1Gain", "EQ Low Gain", F, -15, 15, 0.1f, 0, 0 },
    { "eq1Q", "EQ Low Slope", F, 0.3f, 1, 0.01f, 0, 0.7f },
    { "eq2Freq", "EQ Low-Mid Freq", F, 80, 2000, 1, 400, 400 },
    { "eq2Gain", "EQ Low-Mid Gain", F, -15, 15, 0.1f, 0, 0 },
    { "eq2Q", "EQ Low-Mid Q", F, 0.2f, 8, 0.01f, 1, 1 },
    { "eq3Freq", "EQ Mid Freq", F, 200, 6000, 1, 1500, 1500 },
    { "eq3Gain", "EQ Mid Gain", F, -15, 15, 0.1f, 0, 0 },
    { "eq3Q", "EQ Mid Q", F, 0.2f, 8, 0.01f, 1, 1 },
    { "eq4Freq", "EQ High-Mid Freq", F, 800, 12000, 1, 3500, 3500 },
    { "eq4Gain", "EQ High-Mid Gain", F, -15, 15, 0.1f, 0, 0 },
    { "eq4Q", "EQ High-Mid Q", F, 0.2f, 8, 0.01f, 1, 1 },
    { "eq5Freq", "EQ High Freq", F, 2000, 18000, 1, 9000, 9000 },
    { "eq5Gain", "EQ High Gain", F, -15, 15, 0.1f, 0, 0 },
    { "eq5Q", "EQ High Slope", F, 0.3f, 1, 0.01f, 0, 0.7f },
    { "dblOn", "Doubler", B, 0, 1, 1, 0, 0 },
    { "dblAmount", "Doubler Amount", F, 0, 100, 1, 0, 60 },
    { "dblDetune", "Doubler Detune", F, 0, 40, 0.1f, 0, 7 },
    { "dblDelay", "Doubler Delay", F, 0, 60, 0.1f, 0, 16 },
    { "dblWidth", "Doubler Width", F, 0, 100, 1, 0, 100 },
    { "dblDrift", "Doubler Humanize", F, 0, 100, 1, 0, 60 },
    { "revOn", "Reverb", B, 0, 1, 1, 0, 0 },
    { "revType", "Reverb Type", C, 0, 3, 1, 0, 1 },
    { "revDecay", "Reverb Decay", F, 0.2f, 10, 0.01f, 1.8f, 1.2f },
    { "revPredelay", "Reverb Pre-Delay", F, 0, 200, 0.1f, 0, 15 },
    { "revSize", "Reverb Size", F, 0, 100, 1, 0, 50 },
    { "revDamp", "Reverb Damping", F, 0, 100, 1, 0, 50 },
    { "revLowCut", "Reverb Low Cut", F, 20, 1000, 1, 250, 300 },
    { "revDuck", "Reverb Ducking", F, 0, 100, 1, 0, 20 },
    { "revWidth", "Reverb Width", F, 0, 100, 1, 0, 100 },
    { "revMix", "Reverb Level", F, 0, 100, 1, 0, 15 },
    { "outGain", "Output Gain", F, -24, 12, 0.1f, 0, 0 },
    { "outWidth", "Stereo Width", F, 0, 200, 1, 0, 100 },
    { "limOn", "Limiter", B, 0, 1, 1, 0, 1 },
    { "limCeiling", "Limiter Ceiling", F, -12, 0, 0.1f, 0, -1 },
    // Added with neural captures, after the first 109.
    { "ampSource", "Amp Source", C, 0, 1, 1, 0, 0 },
    { "ampCaptureSize", "Capture Size", F, 0, 100, 1, 0, 100 },
};
} // namespace

// Walks the processor's flat parameter list and the table side by side, which catches a swapped
// pair as well as a wrong value. Checks that later lines depend on use ASSERT and end the test;
// the others use EXPECT, so one run can report several mismatches.
TEST (ParameterTable, MatchesTheIndependentTableInOrder)
{
    vrig::RigmontProcessor processor;
    const auto& params = processor.getParameters();
    // The loop is bounded by params.size() but indexes expected[], so without this stop a longer
    // list would read past the table.
    ASSERT_EQ (params.size(), (int) std::size (expected));
    // The literal catches a parameter and its row being removed together, which the comparison
    // above would let pass.
    ASSERT_EQ (params.size(), 111);
    ASSERT_EQ (vrig::numParameters, 111);
    EXPECT_EQ (vrig::findParameterIndex ("noSuchParameter"), -1);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, row.id);
        // The list every index is taken from agrees with the host's order.
        EXPECT_STREQ (vrig::parameterIds[i], row.id);
        // The reverse lookup has to agree with the position: ID to index here, index to ID just
        // above.
        EXPECT_EQ (vrig::findParameterIndex (row.id), i);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint(), 1);

        const auto& range = p->getNormalisableRange();
        switch (row.kind)
        {
            case B: EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr); break;
            case C: EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (p), nullptr); break;
            case F:
            case K:
                ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
                EXPECT_FLOAT_EQ (range.interval, row.interval);
                if (row.kind == K)
                {
                    EXPECT_EQ (p->getLabel(), "");
                }
                break;
        }
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // getDefaultValue() is normalised, so it is turned back into real units first.
        // gateThreshold defaults to -60 in -90 to -10, which is 0.375, and -90 + 0.375 * 80 gives
        // -60 again. The tolerance absorbs float rounding on the way.
        EXPECT_NEAR (range.convertFrom0to1 (p->getDefaultValue()), row.def, 1e-4f);
        // The centre is the value at the halfway point of the control. dlyTime runs from 10 to
        // 2000, so a linear range would give 1005 there, while the table asks for 300. The
        // tolerance is just over half a step, which lets a midpoint rounded to the step grid pass.
        if (row.centre > 0.0f)
            EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, row.interval * 0.51f);
        else
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
    }
}

// Checks the group tree first, then sets the parameters one at a time and reads each back through
// its raw value pointer. No message loop runs between the set and the read, so the raw value has
// to follow within the call.
TEST (ParameterTable, GroupsAndRawValuesFollowTheLayout)
{
    vrig::RigmontProcessor processor;
    const auto groups = static_cast<juce::AudioProcessor&> (processor).getParameterTree().getSubgroups (false);
    // Listed in tree order. JUCE numbers parameters by walking this tree, so a group of parameters
    // added anywhere but at the end would move the indices of those after it.
    const char* groupIds[] = { "input", "gate", "comp", "drive",   "boost",  "amp",    "geq",   "mod",
                               "delay", "cab",  "eq",   "doubler", "reverb", "output", "source" };
    ASSERT_EQ (groups.size(), 15);
    for (int i = 0; i < 15; ++i)
    {
        EXPECT_EQ (groups[i]->getID(), groupIds[i]);
        EXPECT_EQ (groups[i]->getSeparator(), "|");
    }

    // The raw values the audio thread snapshots are the parameters, in order.
    const auto& raw = processor.getRawParameters();
    const auto& params = processor.getParameters();
    for (int i = 0; i < 111; ++i)
    {
        // The expected number is taken from getValue() after the set, not from 0.37, so rounding
        // to a step or to on and off affects both sides alike. For inGain 0.37 lies at -24 + 0.37
        // * 48 = -6.24, between two steps of 0.1.
        params[i]->setValueNotifyingHost (0.37f);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        EXPECT_FLOAT_EQ (raw[(size_t) i]->load(), ranged->convertFrom0to1 (ranged->getValue())) << expected[i].id;
    }
}

// Ties choice indices to the texts a user sees, which the table test leaves open because it
// compares only numbers. A fresh processor shows its defaults, so index 1 of ampModel has to read
// Brit 800 and index 2 of micBType Ribbon 121.
TEST (ParameterTable, ChoiceListsAndDefaults)
{
    vrig::RigmontProcessor processor;
    auto& tree = processor.getParameterState();
    // The ID must exist: getParameter() returns null for an unknown one, and the result is used at
    // once.
    const auto choiceText = [&] (const char* id) { return tree.getParameter (id)->getCurrentValueAsText(); };
    EXPECT_EQ (choiceText ("ampModel"), "Brit 800");
    EXPECT_EQ (choiceText ("micBType"), "Ribbon 121");
    EXPECT_EQ (choiceText ("revType"), "Room");
    EXPECT_EQ (choiceText ("ampMidFreq"), "800 Hz");
    EXPECT_EQ (choiceText ("cabModel"), "4x12 V30 (Recto)");
    // 13 and 3 are the last indices in the table, so these two lines pin the end of each list.
    // StringArray returns an empty string for an index out of range, so a shorter list fails the
    // comparison instead of reading outside it.
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("dlySync"))->choices[13], "1 Bar");
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("drvType"))->choices[3], "Bass Drive");
}
