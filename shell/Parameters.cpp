#include "shell/Parameters.h"

#include "shell/ChoiceLists.h"
#include "shell/ValueText.h"

#include <cmath>

namespace vrig
{
namespace
{
using Text = juce::String (*) (float);
using Group = juce::AudioProcessorParameterGroup;

constexpr int versionHint = 1;

juce::NormalisableRange<float> makeRange (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range (start, end, interval);
    // Skew so that the centre value sits at the middle of the control.
    if (centre > 0.0f)
        range.skew = (float) (std::log (0.5) / std::log ((centre - start) / (end - start)));
    return range;
}

void addFloat (Group& g, const char* id, const juce::String& name, float start, float end, float interval,
               float centre, float def, const char* label, Text text)
{
    g.addChild (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, versionHint }, name, makeRange (start, end, interval, centre), def,
        juce::AudioParameterFloatAttributes()
            .withLabel (label)
            .withStringFromValueFunction ([text] (float v, int) { return text (v); })));
}

void addKnob (Group& g, const char* id, const char* name, float def)
{
    addFloat (g, id, name, 0.0f, 10.0f, 0.01f, 0.0f, def, "", formatKnob);
}

void addBool (Group& g, const char* id, const char* name, bool def)
{
    g.addChild (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, def));
}

void addChoice (Group& g, const char* id, const char* name, const juce::StringArray& items, int def)
{
    g.addChild (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, versionHint }, name, items, def));
}

void addMicPosition (Group& g, const char* id, const char* name, float def)
{
    addFloat (g, id, name, 0.0f, 100.0f, 0.1f, 0.0f, def, "%", formatMicPosition);
}

void addMicDistance (Group& g, const char* id, const char* name, float def)
{
    addFloat (g, id, name, 1.0f, 100.0f, 0.1f, 10.0f, def, "cm", formatMicDistance);
}

std::unique_ptr<Group> makeGroup (const char* id, const char* name)
{
    return std::make_unique<Group> (id, name, "|");
}

struct EqBand
{
    const char* name;
    float freqStart, freqEnd, freqCentre, freqDefault;
    float qStart, qEnd, qCentre, qDefault;
    bool shelf;
};

constexpr EqBand eqBands[5] = {
    { "Low", 30.0f, 600.0f, 100.0f, 100.0f, 0.3f, 1.0f, 0.0f, 0.7f, true },
    { "Low-Mid", 80.0f, 2000.0f, 400.0f, 400.0f, 0.2f, 8.0f, 1.0f, 1.0f, false },
    { "Mid", 200.0f, 6000.0f, 1500.0f, 1500.0f, 0.2f, 8.0f, 1.0f, 1.0f, false },
    { "High-Mid", 800.0f, 12000.0f, 3500.0f, 3500.0f, 0.2f, 8.0f, 1.0f, 1.0f, false },
    { "High", 2000.0f, 18000.0f, 9000.0f, 9000.0f, 0.3f, 1.0f, 0.0f, 0.7f, true },
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto input = makeGroup ("input", "Input");
    addFloat (*input, "inGain", "Input Gain", -24.0f, 24.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    layout.add (std::move (input));

    auto gate = makeGroup ("gate", "Noise Gate");
    addBool (*gate, "gateOn", "Gate", false);
    addFloat (*gate, "gateThreshold", "Gate Threshold", -90.0f, -10.0f, 0.1f, 0.0f, -60.0f, "dB", formatDb);
    addFloat (*gate, "gateRelease", "Gate Release", 5.0f, 1000.0f, 0.1f, 80.0f, 80.0f, "ms", formatMs);
    addBool (*gate, "gateTrack", "Gate Tracks Amp", true);
    layout.add (std::move (gate));

    auto comp = makeGroup ("comp", "Compressor");
    addBool (*comp, "compOn", "Compressor", false);
    addKnob (*comp, "compSustain", "Comp Sustain", 5.0f);
    addFloat (*comp, "compAttack", "Comp Attack", 0.1f, 100.0f, 0.01f, 10.0f, 10.0f, "ms", formatMs);
    addFloat (*comp, "compLevel", "Comp Level", -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addFloat (*comp, "compBlend", "Comp Blend", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    layout.add (std::move (comp));

    auto drive = makeGroup ("drive", "Drive");
    addBool (*drive, "drvOn", "Drive", false);
    addChoice (*drive, "drvType", "Drive Type", driveTypeChoices(), 0);
    addKnob (*drive, "drvDrive", "Drive Amount", 3.0f);
    addKnob (*drive, "drvTone", "Drive Tone", 5.0f);
    addFloat (*drive, "drvLevel", "Drive Level", -24.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addFloat (*drive, "drvBlend", "Drive Blend", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    layout.add (std::move (drive));

    auto boost = makeGroup ("boost", "Boost");
    addBool (*boost, "bstOn", "Boost", false);
    addFloat (*boost, "bstGain", "Boost Gain", 0.0f, 24.0f, 0.1f, 0.0f, 8.0f, "dB", formatDb);
    addFloat (*boost, "bstTight", "Boost Tight", 20.0f, 800.0f, 1.0f, 150.0f, 120.0f, "Hz", formatLowCut);
    addKnob (*boost, "bstTone", "Boost Tone", 5.0f);
    layout.add (std::move (boost));

    auto amp = makeGroup ("amp", "Amp");
    addBool (*amp, "ampOn", "Amp", true);
    addChoice (*amp, "ampModel", "Amp Model", ampModelChoices(), 1);
    addKnob (*amp, "ampGain", "Amp Gain", 5.0f);
    addKnob (*amp, "ampBass", "Amp Bass", 5.0f);
    addKnob (*amp, "ampMid", "Amp Middle", 5.0f);
    addKnob (*amp, "ampTreble", "Amp Treble", 5.0f);
    addKnob (*amp, "ampPresence", "Amp Presence", 5.0f);
    addKnob (*amp, "ampDepth", "Amp Resonance", 5.0f);
    addKnob (*amp, "ampMaster", "Amp Master", 5.0f);
    addFloat (*amp, "ampLevel", "Amp Output", -24.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addBool (*amp, "ampBright", "Amp Bright", false);
    addFloat (*amp, "ampSag", "Amp Sag", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*amp, "ampBlend", "Clean Low Blend", 0.0f, 100.0f, 1.0f, 0.0f, 0.0f, "%", formatPercent);
    addChoice (*amp, "ampMidFreq", "Mid Frequency", midFrequencyChoices(), 2);
    addBool (*amp, "ampUltraLo", "Ultra Lo", false);
    addBool (*amp, "ampUltraHi", "Ultra Hi", false);
    layout.add (std::move (amp));

    auto geq = makeGroup ("geq", "Graphic EQ");
    addBool (*geq, "geqOn", "Graphic EQ", false);
    const char* geqIds[] = { "geq1", "geq2", "geq3", "geq4", "geq5" };
    const char* geqNames[] = { "GEQ 80 Hz", "GEQ 240 Hz", "GEQ 750 Hz", "GEQ 2.2 kHz", "GEQ 6.6 kHz" };
    for (int i = 0; i < 5; ++i)
        addFloat (*geq, geqIds[i], geqNames[i], -12.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    layout.add (std::move (geq));

    auto mod = makeGroup ("mod", "Modulation");
    addBool (*mod, "modOn", "Modulation", false);
    addChoice (*mod, "modMode", "Modulation Type", modulationModeChoices(), 0);
    addFloat (*mod, "modRate", "Mod Rate", 0.02f, 8.0f, 0.01f, 0.8f, 0.6f, "Hz", formatRate);
    addFloat (*mod, "modDepth", "Mod Depth", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*mod, "modFeedback", "Mod Feedback", 0.0f, 90.0f, 1.0f, 0.0f, 20.0f, "%", formatPercent);
    addFloat (*mod, "modMix", "Mod Mix", 0.0f, 100.0f, 1.0f, 0.0f, 35.0f, "%", formatPercent);
    layout.add (std::move (mod));

    auto delay = makeGroup ("delay", "Delay");
    addBool (*delay, "dlyOn", "Delay", false);
    addChoice (*delay, "dlyMode", "Delay Type", delayModeChoices(), 0);
    addFloat (*delay, "dlyTime", "Delay Time", 10.0f, 2000.0f, 1.0f, 300.0f, 380.0f, "ms", formatMs);
    addChoice (*delay, "dlySync", "Delay Sync", delaySyncChoices(), 0);
    addFloat (*delay, "dlyFeedback", "Delay Feedback", 0.0f, 95.0f, 1.0f, 0.0f, 30.0f, "%", formatPercent);
    addFloat (*delay, "dlyHp", "Delay Low Cut", 20.0f, 2000.0f, 1.0f, 250.0f, 200.0f, "Hz", formatHz);
    addFloat (*delay, "dlyLp", "Delay High Cut", 1000.0f, 20000.0f, 1.0f, 6000.0f, 5000.0f, "Hz", formatHz);
    addFloat (*delay, "dlyDuck", "Delay Ducking", 0.0f, 100.0f, 1.0f, 0.0f, 40.0f, "%", formatPercent);
    addFloat (*delay, "dlyWidth", "Delay Width", 0.0f, 100.0f, 1.0f, 0.0f, 80.0f, "%", formatPercent);
    addFloat (*delay, "dlyMix", "Delay Level", 0.0f, 100.0f, 1.0f, 0.0f, 20.0f, "%", formatPercent);
    layout.add (std::move (delay));

    auto cab = makeGroup ("cab", "Cabinet");
    addBool (*cab, "cabOn", "Cabinet", true);
    addChoice (*cab, "cabModel", "Cabinet Model", cabinetChoices(), 0);
    addFloat (*cab, "cabLowCut", "Cab Low Cut", 20.0f, 400.0f, 1.0f, 80.0f, 20.0f, "Hz", formatLowCut);
    addFloat (*cab, "cabHighCut", "Cab High Cut", 2000.0f, 20000.0f, 1.0f, 8000.0f, 20000.0f, "Hz", formatHighCut);
    addChoice (*cab, "micASource", "Mic A Source", { "Built-in", "IR File" }, 0);
    addChoice (*cab, "micAType", "Mic A Model", micChoices(), 0);
    addMicPosition (*cab, "micAPos", "Mic A Position", 25.0f);
    addMicDistance (*cab, "micADist", "Mic A Distance", 2.0f);
    addBool (*cab, "micBOn", "Mic B", false);
    addChoice (*cab, "micBSource", "Mic B Source", { "Built-in", "IR File" }, 0);
    addChoice (*cab, "micBType", "Mic B Model", micChoices(), 2);
    addMicPosition (*cab, "micBPos", "Mic B Position", 50.0f);
    addMicDistance (*cab, "micBDist", "Mic B Distance", 8.0f);
    addBool (*cab, "micBInvert", "Mic B Polarity", false);
    addFloat (*cab, "micMix", "Mic Blend", 0.0f, 100.0f, 1.0f, 0.0f, 40.0f, "%", formatMicBlend);
    layout.add (std::move (cab));

    auto eq = makeGroup ("eq", "Post EQ");
    addBool (*eq, "eqOn", "Post EQ", false);
    for (int k = 0; k < 5; ++k)
    {
        const auto& b = eqBands[k];
        const juce::String prefix = "eq" + juce::String (k + 1);
        const juce::String name = "EQ " + juce::String (b.name);
        addFloat (*eq, (prefix + "Freq").toRawUTF8(), name + " Freq", b.freqStart, b.freqEnd, 1.0f, b.freqCentre,
                  b.freqDefault, "Hz", formatHz);
        addFloat (*eq, (prefix + "Gain").toRawUTF8(), name + " Gain", -15.0f, 15.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
        addFloat (*eq, (prefix + "Q").toRawUTF8(), name + (b.shelf ? " Slope" : " Q"), b.qStart, b.qEnd, 0.01f,
                  b.qCentre, b.qDefault, "", formatTwoDecimals);
    }
    layout.add (std::move (eq));

    auto doubler = makeGroup ("doubler", "Doubler");
    addBool (*doubler, "dblOn", "Doubler", false);
    addFloat (*doubler, "dblAmount", "Doubler Amount", 0.0f, 100.0f, 1.0f, 0.0f, 60.0f, "%", formatPercent);
    addFloat (*doubler, "dblDetune", "Doubler Detune", 0.0f, 40.0f, 0.1f, 0.0f, 7.0f, "ct", formatCents);
    addFloat (*doubler, "dblDelay", "Doubler Delay", 0.0f, 60.0f, 0.1f, 0.0f, 16.0f, "ms", formatMs);
    addFloat (*doubler, "dblWidth", "Doubler Width", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    addFloat (*doubler, "dblDrift", "Doubler Humanize", 0.0f, 100.0f, 1.0f, 0.0f, 60.0f, "%", formatPercent);
    layout.add (std::move (doubler));

    auto reverb = makeGroup ("reverb", "Reverb");
    addBool (*reverb, "revOn", "Reverb", false);
    addChoice (*reverb, "revType", "Reverb Type", reverbTypeChoices(), 1);
    addFloat (*reverb, "revDecay", "Reverb Decay", 0.2f, 10.0f, 0.01f, 1.8f, 1.2f, "s", formatSeconds);
    addFloat (*reverb, "revPredelay", "Reverb Pre-Delay", 0.0f, 200.0f, 0.1f, 0.0f, 15.0f, "ms", formatMs);
    addFloat (*reverb, "revSize", "Reverb Size", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*reverb, "revDamp", "Reverb Damping", 0.0f, 100.0f, 1.0f, 0.0f, 50.0f, "%", formatPercent);
    addFloat (*reverb, "revLowCut", "Reverb Low Cut", 20.0f, 1000.0f, 1.0f, 250.0f, 300.0f, "Hz", formatHz);
    addFloat (*reverb, "revDuck", "Reverb Ducking", 0.0f, 100.0f, 1.0f, 0.0f, 20.0f, "%", formatPercent);
    addFloat (*reverb, "revWidth", "Reverb Width", 0.0f, 100.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    addFloat (*reverb, "revMix", "Reverb Level", 0.0f, 100.0f, 1.0f, 0.0f, 15.0f, "%", formatPercent);
    layout.add (std::move (reverb));

    auto output = makeGroup ("output", "Output");
    addFloat (*output, "outGain", "Output Gain", -24.0f, 12.0f, 0.1f, 0.0f, 0.0f, "dB", formatDb);
    addFloat (*output, "outWidth", "Stereo Width", 0.0f, 200.0f, 1.0f, 0.0f, 100.0f, "%", formatPercent);
    addBool (*output, "limOn", "Limiter", true);
    addFloat (*output, "limCeiling", "Limiter Ceiling", -12.0f, 0.0f, 0.1f, 0.0f, -1.0f, "dB", formatDb);
    layout.add (std::move (output));

    return layout;
}

} // namespace vrig
