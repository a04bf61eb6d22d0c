/*
 * Checks the tone stack both through free functions that give its level and response in decibels
 * and through a ToneStack object that filters samples. The object is driven in one order:
 * setSampleRate, setModel, then update with the knobs, and only then process or a look at its
 * coefficients. What update returns is taken as the sign of a redesign, and the decibel functions
 * serve as the reference for the filter.
 */
#include "engine/AmpModels.h"
#include "engine/ToneStack.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;

TEST (ToneStack, NormalisationOfEveryModel)
{
    // Passive networks lose level; the equalisers are flat at noon.
    const double expected[numAmpModels] = { -2.12, -2.19, -2.77, -3.01, -5.57, 0.0, 0.0, -4.51 };
    // The table follows the order of ampModels. If numAmpModels grows without it, the new entries
    // are zero and those models are expected at 0 dB.
    for (int model = 0; model < numAmpModels; ++model)
        for (const double fs : { 192000.0, 176400.0 })
            EXPECT_NEAR (toneStackNormalisationDb (ampModels[model], fs), expected[model], 0.01) << model << " " << fs;
}

TEST (ToneStack, RedesignsOnlyWhenSomethingMoved)
{
    struct Case
    {
        const char* what;
        ToneKnobs knobs;
        bool redesigns;
    };
    // Float steps near 0.3 are about 3e-8, so 0.00005 really changes a knob and only a tolerance
    // in update can hold the redesign back.
    const ToneKnobs base { 0.3f, 0.6f, 0.8f, 2, false, false };
    const Case cases[] = {
        { "nothing", base, false },
        { "bass by 0.00005", { 0.30005f, 0.6f, 0.8f, 2, false, false }, false },
        { "treble by 0.00005", { 0.3f, 0.6f, 0.80005f, 2, false, false }, false },
        { "mid by 0.0002", { 0.3f, 0.6002f, 0.8f, 2, false, false }, true },
        { "mid frequency", { 0.3f, 0.6f, 0.8f, 3, false, false }, true },
        { "ultra lo", { 0.3f, 0.6f, 0.8f, 2, true, false }, true },
        { "ultra hi", { 0.3f, 0.6f, 0.8f, 2, false, true }, true },
    };
    for (const auto& c : cases)
    {
        ToneStack stack;
        stack.setSampleRate (192000.0);
        stack.setModel (ToneStack::passive, stackComponents (ampModels[0]));
        EXPECT_TRUE (stack.update (base));
        EXPECT_EQ (stack.update (c.knobs), c.redesigns) << c.what;
    }

    ToneStack stack;
    stack.setSampleRate (192000.0);
    stack.setModel (ToneStack::passive, stackComponents (ampModels[0]));
    stack.update (base);
    stack.setModel (ToneStack::passive, stackComponents (ampModels[2]));
    // The knobs are those of the update before, so only the new model can cause this redesign.
    // This call also uses that change up, leaving the rate as the sole cause below.
    EXPECT_TRUE (stack.update (base)) << "a model change forces a redesign";
    stack.setSampleRate (96000.0);
    EXPECT_TRUE (stack.update (base)) << "a rate change forces a redesign";
}

TEST (ToneStack, PassiveResponseIgnoresEqualiserSwitches)
{
    const auto parts = stackComponents (ampModels[1]);
    const ToneKnobs plain { 0.2f, 0.7f, 0.4f, 0, false, false };
    const ToneKnobs switched { 0.2f, 0.7f, 0.4f, 4, true, true };
    for (const double f : { 50.0, 400.0, 3000.0 })
        EXPECT_EQ (toneStackResponseDb (0, parts, plain, f, 192000.0),
                   toneStackResponseDb (0, parts, switched, f, 192000.0));
}

TEST (ToneStack, MidFrequencyIndexIsClamped)
{
    const auto parts = stackComponents (ampModels[5]);
    // Mid at 0 cuts fully. With a flat mid the index would change nothing and the comparison would
    // prove nothing.
    const ToneKnobs scooped { 0.5f, 0.0f, 0.5f, 7, false, false };
    for (const auto& [index, clampedTo] : { std::pair { 7, 4 }, std::pair { -1, 0 } })
    {
        ToneKnobs a = scooped, b = scooped;
        a.midFreqIndex = index;
        b.midFreqIndex = clampedTo;
        for (const double f : { 220.0, 3000.0 })
            EXPECT_EQ (toneStackResponseDb (1, parts, a, f, 192000.0), toneStackResponseDb (1, parts, b, f, 192000.0));
    }
    // The cut sits at the selected frequency: 3000 Hz for index 7.
    ToneKnobs k = scooped;
    EXPECT_NEAR (toneStackResponseDb (1, parts, k, 3000.0, 192000.0), -15.0, 0.1);
}

TEST (ToneStack, DigitalNetworkBlocksDcAndFollowsTheAnalogCurve)
{
    const auto parts = stackComponents (ampModels[3]);
    const ToneKnobs knobs { 0.7f, 0.3f, 0.6f, 2, false, false };
    ToneStack stack;
    stack.setSampleRate (192000.0);
    stack.setModel (ToneStack::passive, parts);
    stack.update (knobs);
    // The sum of the b coefficients is the numerator at z = 1, so zero means no gain at DC.
    EXPECT_NEAR (stack.network.b0 + stack.network.b1 + stack.network.b2 + stack.network.b3, 0.0, 1e-12);

    // A 1 kHz sine after settling has the analog network's gain (far below
    // the rate, the bilinear warp is negligible).
    double peak = 0.0;
    // At 192 samples a cycle, some sample lies within half a step of the crest, which costs at
    // most 0.0012 dB of the 0.02 allowed.
    for (int i = 0; i < 192000 / 10; ++i)
    {
        const float y = stack.process ((float) std::sin (2.0 * 3.14159265358979323846 * 1000.0 * i / 192000.0));
        if (i > 192000 / 20)
            peak = std::max (peak, (double) std::fabs (y));
    }
    EXPECT_NEAR (20.0 * std::log10 (peak), toneStackResponseDb (0, parts, knobs, 1000.0, 192000.0), 0.02);
}
