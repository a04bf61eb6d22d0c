// The impulse builder as the processor runs it: which changes rebuild which
// microphone, the arrival delays, file impulses through the resampler, and
// the response curve the editor shows.
#include "ImpulseTestFiles.h"

#include "cabinet/ImpulseResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vrig;
using namespace vrig::test;

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Reads the raw parameter values at the moment of the call, so an expected impulse follows
// whatever the test has set. Call it after the last setValue.
EngineSettings snapshot (RigmontProcessor& p)
{
    EngineSettings s;
    snapshotSettings (p.getRawParameters().data(), s);
    return s;
}

// Makes the reference kernel for one slot by the built-in route: synthesise at fs, then condition
// with a limit of 0.5 seconds. The delay is in samples, not seconds or metres. The slot's source
// parameter is not looked at, so the result only fits a slot that is not playing a file.
std::vector<float> expectedBuiltIn (RigmontProcessor& p, int slot, double fs, double delay)
{
    const auto s = snapshot (p);
    return conditionImpulse (synthesizeCabinetImpulse (fs, s.cabModel, micSettingsFor (s, slot), delay), fs, 0.5);
}

float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Kernels of different length have no meaningful sample difference; returning infinity makes
    // any upper bound fail. Two empty vectors give 0.
    if (a.size() != b.size())
        return INFINITY;
    float d = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

// Lets the audio thread pick up whatever the builder posted.
void runOneBlock (RigmontProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}

// Noise under an envelope of exp(-3t). At half a second it is still at about 0.22, so a kernel cut
// at the wrong place differs clearly from the expected one. The fixed seed gives the same samples
// on each run.
std::vector<float> decayingNoise (int n, double rate, uint32_t seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = noise (random) * (float) std::exp (-3.0 * i / rate);
    return x;
}
} // namespace

TEST (ImpulseBuilder, OnlyWhatDefinesASlotRebuildsIt)
{
    struct Case
    {
        const char* what;
        // Settings in "before" are applied ahead of prepareToPlay and so belong to the first
        // build; those in "change" come after it and are what the pass under test has to notice.
        Settings before, change;
        bool rebuildsA, rebuildsB, refreshesCurve;
    };
    const Case cases[] = {
        { "nothing moved", {}, {}, false, false, false },
        { "cabinet", {}, { { "cabModel", 3 } }, true, true, true },
        { "mic A position", {}, { { "micAPos", 60 } }, true, false, true },
        { "mic A model", {}, { { "micAType", 4 } }, true, false, true },
        { "mic B model while mic B is off", {}, { { "micBType", 1 } }, false, true, true },
        { "mic B distance while mic B is off", {}, { { "micBDist", 30 } }, false, true, true },
        // A at 2 cm stays first; B, 6 cm farther, now hears the cabinet later.
        { "mic B switched on", {}, { { "micBOn", 1 } }, false, true, true },
        { "mic A moves behind mic B", { { "micBOn", 1 } }, { { "micADist", 20 } }, true, true, true },
        { "blend", { { "micBOn", 1 } }, { { "micMix", 70 } }, false, false, true },
        { "polarity", { { "micBOn", 1 } }, { { "micBInvert", 1 } }, false, false, true },
        { "IR File with nothing loaded", {}, { { "micASource", 1 } }, false, false, false },
        { "cabinet low cut (applied live)", {}, { { "cabLowCut", 200 } }, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new processor for each case, so no kernel or curve version carries over from the case
        // before.
        RigmontProcessor p;
        for (const auto& [id, value] : c.before)
            setValue (p, id, value);
        p.prepareToPlay (48000.0, 128);
        // Read after prepareToPlay, which publishes a curve of its own.
        const int version = p.getResponseVersion();
        // If prepareToPlay left a kernel waiting, the flags checked below would be true whatever
        // the change did.
        ASSERT_FALSE (p.getCabinetImpulses().isKernelWaiting (0) || p.getCabinetImpulses().isKernelWaiting (1));

        for (const auto& [id, value] : c.change)
            setValue (p, id, value);
        // Calling the builder directly gives a result on return, without waiting for its
        // background pass. No audio block runs in between, so a posted kernel is still waiting
        // when it is checked.
        p.getCabinetImpulses().rebuildImpulses (false);
        EXPECT_EQ (p.getCabinetImpulses().isKernelWaiting (0), c.rebuildsA);
        EXPECT_EQ (p.getCabinetImpulses().isKernelWaiting (1), c.rebuildsB);
        EXPECT_EQ (p.getResponseVersion() != version, c.refreshesCurve);
    }
}

TEST (ImpulseBuilder, FartherMicrophoneHearsTheCabinetLater)
{
    constexpr double fs = 48000.0;
    RigmontProcessor p; // mic A at 2 cm, mic B at 8 cm
    // The delay is only modelled while both microphones are blended, so mic B has to be on before
    // the kernels are built.
    setValue (p, "micBOn", 1.0f);
    p.prepareToPlay (fs, 128);
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (0), expectedBuiltIn (p, 0, fs, 0.0));
    // The path difference is 0.08 - 0.02 = 0.06 m. At 343 m/s and 48 kHz that is about 8.4
    // samples, a fractional delay. The nearer microphone must match exactly with no delay; here a
    // small tolerance leaves room for rounding in the delay.
    EXPECT_LT (
        largestDifference (p.getCabinetImpulses().getBuiltImpulse (1), expectedBuiltIn (p, 1, fs, 0.06 / 343.0 * fs)),
        1e-6f);

    // Mic B off: no blend, so no path difference to model.
    setValue (p, "micBOn", 0.0f);
    p.getCabinetImpulses().rebuildImpulses (false);
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (1), expectedBuiltIn (p, 1, fs, 0.0));
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (0), expectedBuiltIn (p, 0, fs, 0.0));
}

TEST (ImpulseBuilder, NothingIsBuiltBeforeTheFirstPrepareAndPrepareBuildsForItsRate)
{
    RigmontProcessor p;
    p.getCabinetImpulses().rebuildImpulses (false);
    EXPECT_TRUE (p.getCabinetImpulses().getBuiltImpulse (0).empty());
    // Version 0 with every point at -100 is the state before any curve has been made.
    EXPECT_EQ (p.getResponseVersion(), 0);
    for (float v : p.getCabResponse())
        ASSERT_EQ (v, -100.0f);

    // The second prepare changes nothing but the rate, so it shows that a new rate alone rebuilds
    // both slots, including mic B while it is off.
    for (double fs : { 48000.0, 44100.0 })
    {
        p.prepareToPlay (fs, 256);
        EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (0), expectedBuiltIn (p, 0, fs, 0.0)) << fs;
        EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (1), expectedBuiltIn (p, 1, fs, 0.0)) << fs;
    }
    // One curve per prepare: the version goes from 0 to 1 at 48 kHz and to 2 at 44.1 kHz.
    EXPECT_EQ (p.getResponseVersion(), 2);
}

// An editor opened before any audio device (a standalone without one)
// still shows the real cabinet: the builder makes the curve at the rate the
// engine starts at, and installs nothing until the first prepare.
TEST (ImpulseBuilder, BeforeTheFirstPrepareAnEditorGetsTheCurveButNoKernelIsInstalled)
{
    // Waits for the builder's own thread to publish a curve, looking every 2 ms. After five
    // seconds it gives up and returns false, so a missing curve fails the test instead of hanging
    // it.
    const auto curveAfter = [] (RigmontProcessor& p, int version) {
        const auto giveUp = juce::Time::getMillisecondCounter() + 5000;
        while (p.getResponseVersion() == version && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::sleep (2);
        return p.getResponseVersion() != version;
    };
    // The reference comes from a separate processor prepared at 48 kHz. The curves are compared
    // exactly, so this rate has to be the one the builder uses before any prepare.
    const auto curveWhenPrepared = [] (int cabModel) {
        RigmontProcessor prepared;
        setValue (prepared, "cabModel", (float) cabModel);
        prepared.prepareToPlay (48000.0, 256);
        return prepared.getCabResponse();
    };

    RigmontProcessor p;
    // The request is what starts the curve. The test above runs the builder unprepared without it
    // and gets none.
    p.getCabinetImpulses().requestResponseCurve();
    ASSERT_TRUE (curveAfter (p, 0));
    EXPECT_EQ (p.getCabResponse(), curveWhenPrepared (0));

    // It follows the cabinet while still unprepared.
    const int version = p.getResponseVersion();
    // The version is read before the change. Read afterwards, it could already count the new
    // curve, and the wait would then run into its timeout.
    setValue (p, "cabModel", 3.0f);
    ASSERT_TRUE (curveAfter (p, version));
    EXPECT_EQ (p.getCabResponse(), curveWhenPrepared (3));
    for (int slot : { 0, 1 })
        EXPECT_FALSE (p.getCabinetImpulses().isKernelWaiting (slot)) << slot;

    // The first prepare builds both slots afresh for its own rate.
    p.prepareToPlay (44100.0, 256);
    // 44.1 kHz differs from the rate used for the early curve, so impulses kept from that stage
    // would not match here.
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (0), expectedBuiltIn (p, 0, 44100.0, 0.0));
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (1), expectedBuiltIn (p, 1, 44100.0, 0.0));
}

TEST (ImpulseBuilder, ResponseCurveFollowsTheBlendAndPolarity)
{
    // Both microphones identical: in phase they add up to one, out of phase
    // at an even blend they cancel.
    RigmontProcessor p;
    // Gives mic B the same model, position and distance as mic A. With equal distances there is no
    // relative delay either, so the two kernels are the same and an even blend can cancel
    // completely.
    for (const auto& [id, value] :
         Settings { { "micBOn", 1 }, { "micBType", 0 }, { "micBPos", 25 }, { "micBDist", 2 }, { "micMix", 50 } })
        setValue (p, id, value);
    p.prepareToPlay (48000.0, 128);
    // The curve of one kernel alone, analysed outside the processor. Half of A plus half of an
    // identical B must give the same curve.
    const auto single = analyseResponse (p.getCabinetImpulses().getBuiltImpulse (0), 48000.0);
    const auto inPhase = p.getCabResponse();
    for (int i = 0; i < responsePoints; ++i)
        ASSERT_NEAR (inPhase[(size_t) i], single[(size_t) i], 1e-3f) << i;

    setValue (p, "micBInvert", 1.0f);
    p.getCabinetImpulses().rebuildImpulses (false);
    // The limit lies below the -100 that fills the curve before the first build, so a curve that
    // was never computed could not pass.
    for (float v : p.getCabResponse())
        ASSERT_LT (v, -150.0f);
}

TEST (ImpulseBuilder, FileImpulsesAreResampledThenConditioned)
{
    // Two seconds at each rate: the kernel must be exactly what resampling
    // the whole file and conditioning it gives.
    ScratchFolder dir;
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 128);
    for (double rate : { 48000.0, 44100.0, 96000.0, 22050.0 })
    {
        SCOPED_TRACE (rate);
        // The length is twice the file's rate, for instance 192000 samples at 96 kHz, well past
        // the half second that a kernel keeps.
        const auto x = decayingNoise ((int) (2 * rate), rate, 5);
        // The file is overwritten under the same name on each turn, so the load has to read it
        // again. It is written with 32 bits, which keeps the float samples exact enough for the
        // equality below.
        ASSERT_EQ (p.loadImpulseFile (0, writeMono (dir / "noise.wav", x, rate)), "");
        p.getCabinetImpulses().rebuildImpulses (false);
        const auto built = p.getCabinetImpulses().getBuiltImpulse (0);
        // Half a second at the 48 kHz engine rate is 24000 samples, whatever the rate of the file.
        EXPECT_LE (built.size(), 24000u);
        EXPECT_EQ (built, conditionImpulse (resampleImpulse (x, rate, 48000.0), 48000.0, 0.5));
    }
}

TEST (ImpulseBuilder, ResampledLengthFollowsTheRateRatio)
{
    ScratchFolder dir;
    // 1000 frames at 48 kHz last about 21 ms, far below the half-second limit, so only the rate
    // ratio decides the kernel's length.
    const auto file = writeMono (dir / "dc.wav", std::vector<float> (1000, 0.5f), 48000.0);
    struct Case
    {
        double engineRate;
        // The length is 1000 * engineRate / 48000, rounded: at 44.1 kHz that is 918.75, hence 919.
        size_t length;
    };
    for (const auto& c : { Case { 48000.0, 1000 }, Case { 44100.0, 919 }, Case { 96000.0, 2000 } })
    {
        RigmontProcessor p;
        // Loaded before the first prepare, so prepareToPlay itself has to build slot 1 from the
        // file.
        ASSERT_EQ (p.loadImpulseFile (1, file), "");
        p.prepareToPlay (c.engineRate, 128);
        EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (1).size(), c.length) << c.engineRate;
    }
}

TEST (ImpulseBuilder, ResampledFileKeepsTheCabinetsResponse)
{
    // The built-in cabinet rendered at 44.1 kHz and loaded as a file sounds
    // like the same cabinet built at 48 kHz.
    ScratchFolder dir;
    RigmontProcessor builtIn, fromFile;
    builtIn.prepareToPlay (48000.0, 128);
    const auto s = snapshot (builtIn);
    // Left unconditioned on purpose: the builder conditions a file impulse after resampling it,
    // and doing it here as well would apply it twice.
    const auto at44 = synthesizeCabinetImpulse (44100.0, s.cabModel, micSettingsFor (s, 0), 0.0);
    ASSERT_EQ (fromFile.loadImpulseFile (0, writeMono (dir / "cab44.wav", at44, 44100.0)), "");
    fromFile.prepareToPlay (48000.0, 128);

    const auto expected = builtIn.getCabResponse();
    const auto actual = fromFile.getCabResponse();
    // Compared between 100 Hz and 8 kHz only, and within 1.0 rather than exactly, because the file
    // has gone through the resampler and the built-in cabinet has not.
    for (int i = 0; i < responsePoints; ++i)
        if (responseFrequency (i) >= 100.0f && responseFrequency (i) <= 8000.0f)
        {
            EXPECT_NEAR (actual[(size_t) i], expected[(size_t) i], 1.0f) << responseFrequency (i) << " Hz";
        }
}

TEST (ImpulseBuilder, ReloadRebuildsAndClearFallsBackToBuiltIn)
{
    ScratchFolder dir;
    const auto file = writeMono (dir / "ir.wav", decayingNoise (4800, 48000.0, 9), 48000.0);
    RigmontProcessor p;
    p.prepareToPlay (48000.0, 128);
    // Kept as a copy, to prove at the end that clearing brings back exactly this kernel.
    const auto builtIn = p.getCabinetImpulses().getBuiltImpulse (0);

    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    p.getCabinetImpulses().rebuildImpulses (false);
    EXPECT_TRUE (p.getCabinetImpulses().isKernelWaiting (0));
    const auto loaded = p.getCabinetImpulses().getBuiltImpulse (0);
    EXPECT_NE (loaded, builtIn);
    // Takes the waiting kernel. Otherwise the next check could be satisfied by this one and would
    // say nothing about the reload.
    runOneBlock (p);

    // The same file again is a new load, hence a new kernel.
    ASSERT_EQ (p.loadImpulseFile (0, file), "");
    p.getCabinetImpulses().rebuildImpulses (false);
    EXPECT_TRUE (p.getCabinetImpulses().isKernelWaiting (0));
    // The samples are equal, so the rebuild was set off by the new load and not by a difference in
    // content.
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (0), loaded);
    runOneBlock (p);

    p.clearImpulseSlot (0);
    p.getCabinetImpulses().rebuildImpulses (false);
    EXPECT_TRUE (p.getCabinetImpulses().isKernelWaiting (0));
    EXPECT_EQ (p.getCabinetImpulses().getBuiltImpulse (0), builtIn);
}
