/*
 * Builds the parameter layout the processor's tree is made from, and afterwards finds the tree's
 * live value for each parameter. Small helpers turn one line of numbers into a parameter with its
 * ID, range, default and text, and append it to a group; createParameterLayout fills the groups
 * one after another and moves each into the layout. The order of those calls is the order the host
 * sees, whereas resolveRawParameters goes by ID and so needs the tree to exist already.
 */
#include "shell/Parameters.h"

#include "shell/ChoiceLists.h"
#include "shell/SwitchParameter.h"
#include "shell/ValueText.h"

#include <cmath>

namespace vrig
{
namespace
{
using Text = juce::String (*) (float);
using Group = juce::AudioProcessorParameterGroup;

constexpr int versionHint = 1;

// A centre of 0 asks for a linear range. Any other centre must lie strictly between start and end:
// on the end the divisor is log 1, which is zero, and below the start the logarithm has no real
// value.
juce::NormalisableRange<float> makeRange (float start, float end, float interval, float centre)
{
    // The framework raises the proportion to the skew, so the skew is chosen to turn the centre's
    // proportion into 0.5. For the delay time, 10 to 2000 with centre 300, the proportion is 290 /
    // 1990 = 0.146 and the skew about 0.36, which gives the short times more of the travel.
    juce::NormalisableRange<float> range (start, end, interval);
    // Skew so that the centre value sits at the middle of the control.
    if (centre > 0.0f)
        range.skew = (float) (std::log (0.5) / std::log ((centre - start) / (end - start)));
    return range;
}

// start, end, centre and def are in the parameter's own unit, not 0 to 1. Saved states hold values
// in that unit under the ID, while hosts automate the 0 to 1 position, so a changed range or
// centre keeps saved settings but moves existing automation.
void addFloat (Group& g, Param id, const juce::String& name, float start, float end, float interval, float centre,
               float def, const char* label, Text text)
{
    // The lambda keeps a plain function pointer, so nothing it needs can go out of scope before
    // the parameter does. The second argument, the longest text the host wants, is ignored.
    g.addChild (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { parameterId (id), versionHint }, name, makeRange (start, end, interval, centre), def,
        juce::AudioParameterFloatAttributes().withLabel (label).withStringFromValueFunction (
            [text] (float v, int) { return text (v); })));
}

// The 0 to 10 scale of an amplifier's knob: linear, in steps of 0.01, with no unit.
void addKnob (Group& g, Param id, const char* name, float def)
{
    addFloat (g, id, name, 0.0f, 10.0f, 0.01f, 0.0f, def, "", formatKnob);
}

void addBool (Group& g, Param id, const char* name, bool def)
{
    g.addChild (std::make_unique<SwitchParameter> (juce::ParameterID { parameterId (id), versionHint }, name, def));
}

// def is a zero-based index into items, and a saved state stores that index. Inserting or
// reordering entries therefore changes what saved states select; even an entry added at the end
// moves automation, as the host's 0 to 1 is spread over the whole list.
void addChoice (Group& g, Param id, const char* name, const juce::StringArray& items, int def)
{
    g.addChild (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterId (id), versionHint }, name,
                                                              items, def));
}

void addMicPosition (Group& g, Param id, const char* name, float def)
{
    addFloat (g, id, name, 0.0f, 100.0f, 0.1f, 0.0f, def, "%", formatMicPosition);
}

// Skewed around 10 cm: (10 - 1) / (100 - 1) = 0.091 gives a skew of about 0.29, so half the travel
// covers 1 to 10 cm, and the other half the remaining 90.
void addMicDistance (Group& g, Param id, const char* name, float def)
{
    addFloat (g, id, name, 1.0f, 100.0f, 0.1f, 10.0f, def, "cm", formatMicDistance);
}

// The "|" would separate the names of nested groups; the groups made here all sit side by side at
// the top level.
std::unique_ptr<Group> makeGroup (const char* id, const char* name) { return std::make_unique<Group> (id, name, "|"); }

// One row of the post EQ. The start, end, centre and default values go to addFloat as they are, so
// a centre of 0 means a linear range here too. Here, shelf only decides whether the third control
// is called "Slope" or "Q".
struct EqBand
{
    Param freq, gain, q;
    const char* name;
    float freqStart, freqEnd, freqCentre, freqDefault;
    float qStart, qEnd, qCentre, qDefault;
    bool shelf;
};

// The rows are in host order, as the loop in createParameterLayout adds them from first to last.
// In each row the frequency's default equals its centre, so an untouched band has that control at
// the middle of its travel.
constexpr EqBand eqBands[5] = {
    { Param::eq1Freq, Param::eq1Gain, Param::eq1Q, "Low", 30.0f, 600.0f, 100.0f, 100.0f, 0.3f, 1.0f, 0.0f, 0.7f, true },
    { Param::eq2Freq, Param::eq2Gain, Param::eq2Q, "Low-Mid", 80.0f, 2000.0f, 400.0f, 400.0f, 0.2f, 8.0f, 1.0f, 1.0f,
      false },
    { Param::eq3Freq, Param::eq3Gain, Param::eq3Q, "Mid", 200.0f, 6000.0f, 1500.0f, 1500.0f, 0.2f, 8.0f, 1.0f, 1.0f,
      false },
    { Param::eq4Freq, Param::eq4Gain, Param::eq4Q, "High-Mid", 800.0f, 12000.0f, 3500.0f, 3500.0f, 0.2f, 8.0f, 1.0f,
      1.0f, false },
    { Param::eq5Freq, Param::eq5Gain, Param::eq5Q, "High", 2000.0f, 18000.0f, 9000.0f, 9000.0f, 0.3f, 1.0f, 0.0f, 0.7f,
      true },
};
} // namespace

// The position of each add call, across all groups, must match the parameter's place in the Param
// list: moving a line or a group shifts the host index of everything after it. Of the stages with
// a switch, only the amp, the cabinet and the limiter start switched on.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto input = makeGroup ("input", "Input");
    // The sixth number, 0, selects a linear range and does not stand for 0 dB. 0 dB lands in the
    // middle here only because -24 to 24 is symmetrical.
    addFloat (*input, Param::inGain, "Input Gain", -24.0f, 24.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    // The layout takes ownership and leaves the pointer empty, so a group must be complete before
    // it is moved.
    layout.add (std::move (input));

    auto gate = makeGroup ("gate", "Noise Gate");
    addBool (*gate, Param::gateOn, "Gate", false);
    addFloat (*gate, Param::gateThreshold, "Gate Threshold", -90.0f, -10.0f, 0.1f, 0.0f, -60.0f, "dB", formatDb);
    addFloat (*gate, Param::gateRelease, "Gate Release", 5.0f, 1000.0f, 0.1f, 80.0f, 80.0f, "ms", formatMs);
    addBool (*gate, Param::gateTrack, "Gate Tracks Amp", true);
    layout.add (std::move (gate));

    auto comp = makeGroup ("comp", "Compressor");
    addBool (*comp, Param::compOn, "Compressor", false);
    addKnob (*comp, Param::compSustain, "Comp Sustain", 5.0f);
    addFloat (*comp, Param::compAttack, "Comp Attack", 0.1f, 100.0f, 0.01f, 10.0f, 10.0f, "ms", formatMs);
    addFloat (*comp, Param::compLevel, "Comp Level", -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addFloat (*comp, Param::compBlend, "Comp Blend", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    layout.add (std::move (comp));

    auto drive = makeGroup ("drive", "Drive");
    addBool (*drive, Param::drvOn, "Drive", false);
    addChoice (*drive, Param::drvType, "Drive Type", driveTypeChoices(), 0);
    addKnob (*drive, Param::drvDrive, "Drive Amount", 3.0f);
    addKnob (*drive, Param::drvTone, "Drive Tone", 5.0f);
    // Linear but not symmetrical: 0 dB sits at 24 / 36, two thirds of the travel, not in the
    // middle. The amp output and output gain share this range.
    addFloat (*drive, Param::drvLevel, "Drive Level", -24.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addFloat (*drive, Param::drvBlend, "Drive Blend", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    layout.add (std::move (drive));

    auto boost = makeGroup ("boost", "Boost");
    addBool (*boost, Param::bstOn, "Boost", false);
    addFloat (*boost, Param::bstGain, "Boost Gain", 0.0f, 24.0f, 0.1f, 0.0f, 8.0f, "dB", formatDb);
    // The default lies a little below the centre: (120 - 20) / 780 = 0.128, raised to the skew of
    // 0.387, is about 0.45 of the travel.
    addFloat (*boost, Param::bstTight, "Boost Tight", 20.0f, 800.0f, 1.0f, 150.0f, 120.0f, "Hz", formatLowCut);
    addKnob (*boost, Param::bstTone, "Boost Tone", 5.0f);
    layout.add (std::move (boost));

    auto amp = makeGroup ("amp", "Amp");
    addBool (*amp, Param::ampOn, "Amp", true);
    // Index 1, the second model in the list, is what a new rig starts with.
    addChoice (*amp, Param::ampModel, "Amp Model", ampModelChoices(), 1);
    addKnob (*amp, Param::ampGain, "Amp Gain", 5.0f);
    addKnob (*amp, Param::ampBass, "Amp Bass", 5.0f);
    addKnob (*amp, Param::ampMid, "Amp Middle", 5.0f);
    addKnob (*amp, Param::ampTreble, "Amp Treble", 5.0f);
    addKnob (*amp, Param::ampPresence, "Amp Presence", 5.0f);
    addKnob (*amp, Param::ampDepth, "Amp Resonance", 5.0f);
    addKnob (*amp, Param::ampMaster, "Amp Master", 5.0f);
    addFloat (*amp, Param::ampLevel, "Amp Output", -24.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addBool (*amp, Param::ampBright, "Amp Bright", false);
    addFloat (*amp, Param::ampSag, "Amp Sag", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*amp, Param::ampBlend, "Clean Low Blend", 0.0f, 100.0f, 1.0f, 0.0f, 0.0f, "%", formatPercent);
    addChoice (*amp, Param::ampMidFreq, "Mid Frequency", midFrequencyChoices(), 2);
    addBool (*amp, Param::ampUltraLo, "Ultra Lo", false);
    addBool (*amp, Param::ampUltraHi, "Ultra Hi", false);
    layout.add (std::move (amp));

    auto geq = makeGroup ("geq", "Graphic EQ");
    addBool (*geq, Param::geqOn, "Graphic EQ", false);
    const Param geqIds[] = { Param::geq1, Param::geq2, Param::geq3, Param::geq4, Param::geq5 };
    const char* geqNames[] = { "GEQ 80 Hz", "GEQ 240 Hz", "GEQ 750 Hz", "GEQ 2.2 kHz", "GEQ 6.6 kHz" };
    // IDs and names are paired by index, so both arrays must keep the same order and length as the
    // loop's five.
    for (int i = 0; i < 5; ++i)
        addFloat (*geq, geqIds[i], geqNames[i], -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    layout.add (std::move (geq));

    auto mod = makeGroup ("mod", "Modulation");
    addBool (*mod, Param::modOn, "Modulation", false);
    addChoice (*mod, Param::modMode, "Modulation Type", modulationModeChoices(), 0);
    addFloat (*mod, Param::modRate, "Mod Rate", 0.02f, 8.0f, 0.01f, 0.8f, 0.6f, "Hz", formatRate);
    addFloat (*mod, Param::modDepth, "Mod Depth", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*mod, Param::modFeedback, "Mod Feedback", 0.0f, 90.0f, 1.0f, 0.0f, 20.0f, "%", formatPercent);
    addFloat (*mod, Param::modMix, "Mod Mix", 0.0f, 100.0f, 1.0f, 0.0f, 35.0f, "%", formatPercent);
    layout.add (std::move (mod));

    auto delay = makeGroup ("delay", "Delay");
    addBool (*delay, Param::dlyOn, "Delay", false);
    addChoice (*delay, Param::dlyMode, "Delay Type", delayModeChoices(), 0);
    addFloat (*delay, Param::dlyTime, "Delay Time", 10.0f, 2000.0f, 1.0f, 300.0f, 380.0f, "ms", formatMs);
    addChoice (*delay, Param::dlySync, "Delay Sync", delaySyncChoices(), 0);
    addFloat (*delay, Param::dlyFeedback, "Delay Feedback", 0.0f, 95.0f, 1.0f, 0.0f, 30.0f, "%", formatPercent);
    // The two cuts are independent parameters with overlapping ranges, 20 to 2000 Hz and 1000 to
    // 20000 Hz, so the layout itself does not keep the low cut below the high cut.
    addFloat (*delay, Param::dlyHp, "Delay Low Cut", 20.0f, 2000.0f, 1.0f, 250.0f, 200.0f, "Hz", formatHz);
    addFloat (*delay, Param::dlyLp, "Delay High Cut", 1000.0f, 20000.0f, 1.0f, 6000.0f, 5000.0f, "Hz", formatHz);
    addFloat (*delay, Param::dlyDuck, "Delay Ducking", 0.0f, 100.0f, 1.0f, 0.0f, 40.0f, "%", formatPercent);
    addFloat (*delay, Param::dlyWidth, "Delay Width", 0.0f, 100.0f, 1.0f, 0.0f, 80.0f, "%", formatPercent);
    addFloat (*delay, Param::dlyMix, "Delay Level", 0.0f, 100.0f, 1.0f, 0.0f, 20.0f, "%", formatPercent);
    layout.add (std::move (delay));

    auto cab = makeGroup ("cab", "Cabinet");
    addBool (*cab, Param::cabOn, "Cabinet", true);
    addChoice (*cab, Param::cabModel, "Cabinet Model", cabinetChoices(), 0);
    // Both cabinet cuts default to the outer end of their range, 20 Hz and 20000 Hz, where they
    // take away least.
    addFloat (*cab, Param::cabLowCut, "Cab Low Cut", 20.0f, 400.0f, 1.0f, 80.0f, 20.0f, "Hz", formatLowCut);
    addFloat (*cab, Param::cabHighCut, "Cab High Cut", 2000.0f, 20000.0f, 1.0f, 8000.0f, 20000.0f, "Hz", formatHighCut);
    addChoice (*cab, Param::micASource, "Mic A Source", { "Built-in", "IR File" }, 0);
    addChoice (*cab, Param::micAType, "Mic A Model", micChoices(), 0);
    addMicPosition (*cab, Param::micAPos, "Mic A Position", 25.0f);
    addMicDistance (*cab, Param::micADist, "Mic A Distance", 2.0f);
    addBool (*cab, Param::micBOn, "Mic B", false);
    addChoice (*cab, Param::micBSource, "Mic B Source", { "Built-in", "IR File" }, 0);
    // Both microphones choose from the same list, but B starts on another entry, position and
    // distance than A, so switching it on brings in a different setup and not a copy of A.
    addChoice (*cab, Param::micBType, "Mic B Model", micChoices(), 2);
    addMicPosition (*cab, Param::micBPos, "Mic B Position", 50.0f);
    addMicDistance (*cab, Param::micBDist, "Mic B Distance", 8.0f);
    addBool (*cab, Param::micBInvert, "Mic B Polarity", false);
    addFloat (*cab, Param::micMix, "Mic Blend", 0.0f, 100.0f, 1.0f, 0.0f, 40.0f, "%", formatMicBlend);
    layout.add (std::move (cab));

    auto eq = makeGroup ("eq", "Post EQ");
    addBool (*eq, Param::eqOn, "Post EQ", false);
    for (int k = 0; k < 5; ++k)
    {
        const auto& b = eqBands[k];
        const juce::String name = "EQ " + juce::String (b.name);
        // Each band adds frequency, gain and Q in that order. The name is only for display: the
        // second band gives "EQ Low-Mid Freq", while its ID comes from the row's Param.
        addFloat (*eq, b.freq, name + " Freq", b.freqStart, b.freqEnd, 1.0f, b.freqCentre, b.freqDefault, "Hz",
                  formatHz);
        addFloat (*eq, b.gain, name + " Gain", -15.0f, 15.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
        addFloat (*eq, b.q, name + (b.shelf ? " Slope" : " Q"), b.qStart, b.qEnd, 0.01f, b.qCentre, b.qDefault, "",
                  formatTwoDecimals);
    }
    layout.add (std::move (eq));

    auto doubler = makeGroup ("doubler", "Doubler");
    addBool (*doubler, Param::dblOn, "Doubler", false);
    addFloat (*doubler, Param::dblAmount, "Doubler Amount", 0.0f, 100.0f, 1.0f, 0.0f, 60.0f, "%", formatPercent);
    addFloat (*doubler, Param::dblDetune, "Doubler Detune", 0.0f, 40.0f, 0.1f, 0.0f, 7.0f, "ct", formatCents);
    addFloat (*doubler, Param::dblDelay, "Doubler Delay", 0.0f, 60.0f, 0.1f, 0.0f, 16.0f, "ms", formatMs);
    addFloat (*doubler, Param::dblWidth, "Doubler Width", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    addFloat (*doubler, Param::dblDrift, "Doubler Humanize", 0.0f, 100.0f, 1.0f, 0.0f, 60.0f, "%", formatPercent);
    layout.add (std::move (doubler));

    auto reverb = makeGroup ("reverb", "Reverb");
    addBool (*reverb, Param::revOn, "Reverb", false);
    addChoice (*reverb, Param::revType, "Reverb Type", reverbTypeChoices(), 1);
    addFloat (*reverb, Param::revDecay, "Reverb Decay", 0.2f, 10.0f, 0.01f, 1.8f, 1.2f, "s", formatSeconds);
    addFloat (*reverb, Param::revPredelay, "Reverb Pre-Delay", 0.0f, 200.0f, 0.1f, 0.0f, 15.0f, "ms", formatMs);
    addFloat (*reverb, Param::revSize, "Reverb Size", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*reverb, Param::revDamp, "Reverb Damping", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*reverb, Param::revLowCut, "Reverb Low Cut", 20.0f, 1000.0f, 1.0f, 250.0f, 300.0f, "Hz", formatHz);
    addFloat (*reverb, Param::revDuck, "Reverb Ducking", 0.0f, 100.0f, 1.0f, 0.0f, 20.0f, "%", formatPercent);
    addFloat (*reverb, Param::revWidth, "Reverb Width", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    addFloat (*reverb, Param::revMix, "Reverb Level", 0.0f, 100.0f, 1.0f, 0.0f, 15.0f, "%", formatPercent);
    layout.add (std::move (reverb));

    auto output = makeGroup ("output", "Output");
    addFloat (*output, Param::outGain, "Output Gain", -24.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    // 100 %, the default, is the middle of this range, not its top.
    addFloat (*output, Param::outWidth, "Stereo Width", 0.0f, 200.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    addBool (*output, Param::limOn, "Limiter", true);
    addFloat (*output, Param::limCeiling, "Limiter Ceiling", -12.0f, 0.0f, 0.1f, 0.0f, -1.0f, "dB", formatDb);
    layout.add (std::move (output));

    // The capture's controls, appended after the first release's 109 in a
    // group of their own, so hosts keep every earlier parameter where their
    // projects and automation expect it.
    auto source = makeGroup ("source", "Amp Source");
    // States are restored with this parameter's place in the list as the dividing line: from here
    // on, one that a state lacks gets its default, whereas an earlier one keeps its current value.
    // The defaults, "Model" and 100 %, thus decide how states without these entries sound, and a
    // parameter appended later falls under the same rule.
    addChoice (*source, Param::ampSource, "Amp Source", juce::StringArray { "Model", "Capture" }, 0);
    addFloat (*source, Param::ampCaptureSize, "Capture Size", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    layout.add (std::move (source));

    return layout;
}

// Gives pointers into the tree, not copies, so a reader sees later changes without another lookup
// by ID, but may use them only while the tree lives. The values are in the parameter's own unit:
// 380 for a 380 ms delay, the index for a choice.
RawParameters resolveRawParameters (juce::AudioProcessorValueTreeState& tree)
{
    RawParameters raw {};
    for (int i = 0; i < numParameters; ++i)
    {
        // The tree answers null for an ID it does not know.
        raw[(size_t) i] = tree.getRawParameterValue (parameterIds[i]);
        jassert (raw[(size_t) i] != nullptr); // every listed ID is in the layout
    }
    return raw;
}

} // namespace vrig
