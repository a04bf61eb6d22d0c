// One bad sample from the host (a NaN, an infinity, an absurd level from an
// upstream plug-in) must not kill the sound nor reach the mix bus.
#include "support/StereoBuffers.h"

#include "DemoPhrase.h"
#include "shell/RigmontProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace vrig;

namespace
{
constexpr double rate = 48000.0;
constexpr int hostBlock = 256;
constexpr double phraseSeconds = 4.5;
// The bad sample arrives in the middle of a strum, a second in.
constexpr size_t badPosition = 48000 + 77;
// "Back to the clean render": no output sample further from it than this
// (-60 dB, well below what an ear picks out of a playing guitar).
constexpr float backToCleanTolerance = 0.001f;

// Every stage switched on, both microphones, defaults otherwise.
const char* const everythingOn[] = { "gateOn", "compOn", "drvOn",  "bstOn", "ampOn", "geqOn", "modOn",
                                     "dlyOn",  "cabOn",  "micBOn", "eqOn",  "dblOn", "revOn", "limOn" };

struct Rig
{
    const char* name;
    bool allOn;
    // How long after the bad sample the output must be the clean render's again.
    double recoverySeconds;
};

const Rig rigs[] = { { "default rig", false, 1.0 }, { "everything on", true, 2.5 } };

// The phrase through a freshly prepared processor, the same in both input
// channels, as a host plays it.
test::Stereo render (const Rig& rig, const std::vector<float>& input)
{
    RigmontProcessor processor;
    if (rig.allOn)
        for (auto* id : everythingOn)
            processor.getParameterState().getParameter (id)->setValueNotifyingHost (1.0f);
    processor.setRateAndBufferSizeDetails (rate, hostBlock);
    processor.prepareToPlay (rate, hostBlock);

    test::Stereo out (input.size());
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += hostBlock)
    {
        const int n = (int) std::min<size_t> (hostBlock, input.size() - start);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + start, n);
        processor.processBlock (buffer, midi);
        std::copy_n (buffer.getReadPointer (0), n, out.left.begin() + (long) start);
        std::copy_n (buffer.getReadPointer (1), n, out.right.begin() + (long) start);
    }
    return out;
}

std::vector<float> phraseWith (float badSample)
{
    auto phrase = makeDemoPhrase (rate, phraseSeconds);
    phrase[badPosition] = badSample;
    return phrase;
}

bool sameBits (const test::Stereo& a, const test::Stereo& b)
{
    return a.size() == b.size() && std::memcmp (a.left.data(), b.left.data(), a.size() * sizeof (float)) == 0
        && std::memcmp (a.right.data(), b.right.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (BadInput, OneBadSampleLeavesTheSoundIntact)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float sample;
        bool readsAsSilence; // replaced by 0, not limited
    };
    const Case cases[] = {
        { "NaN", nan, true },     { "+Inf", inf, true },      { "-Inf", -inf, true },
        { "1e30", 1e30f, false }, { "-3e38", -3e38f, false },
    };

    const auto clean = makeDemoPhrase (rate, phraseSeconds);
    for (const auto& rig : rigs)
    {
        const auto cleanOut = render (rig, clean);
        const auto zeroOut = render (rig, phraseWith (0.0f));
        const float ceiling = std::pow (10.0f, -1.0f / 20.0f); // the limiter's default ceiling, -1 dB
        const auto settled = badPosition + (size_t) (rig.recoverySeconds * rate);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (rig.name) + ", " + c.name);
            const auto out = render (rig, phraseWith (c.sample));

            float peak = 0.0f;
            bool finite = true;
            size_t lastAway = 0; // the last sample further from the clean render than the tolerance
            for (size_t i = 0; i < out.size(); ++i)
                for (const auto& [x, reference] :
                     { std::pair { out.left[i], cleanOut.left[i] }, std::pair { out.right[i], cleanOut.right[i] } })
                {
                    finite = finite && std::isfinite (x);
                    peak = std::max (peak, std::fabs (x));
                    if (! (std::fabs (x - reference) < backToCleanTolerance))
                        lastAway = i;
                }
            EXPECT_TRUE (finite);
            EXPECT_LE (peak, ceiling);
            EXPECT_LT (lastAway, settled)
                << "back to the clean render " << (double) (lastAway - badPosition) / rate << " s after the bad sample";
            if (c.readsAsSilence)
            {
                EXPECT_TRUE (sameBits (out, zeroOut)) << "renders as if the sample were 0";
            }
        }
    }
}
