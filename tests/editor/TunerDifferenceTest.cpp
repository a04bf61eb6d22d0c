// The tuner's difference function through the FFT against the plain sum it
// replaces, on every note the tuner reads, and the readings made from each.
#include "editor/TunerAnalysis.h"
#include "editor/TunerDifference.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

// The difference function as defined, summed directly in single precision:
// what the tuner computed before it went through the FFT.
void directDifference (const float* x, int window, int tauMax, float* d)
{
    d[0] = 0.0f;
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        float sum = 0.0f;
        for (int k = 0; k < window; ++k)
        {
            const float diff = x[k] - x[k + tau];
            sum += diff * diff;
        }
        d[tau] = sum;
    }
}

// Two windows of a tone at the analysis rate, as the tuner's ring holds
// them: a fundamental with falling harmonics, or a bare sine.
std::vector<float> tone (double frequency, double rate, int window, bool harmonics, uint32_t seed)
{
    vrig::Xorshift32 random (seed);
    std::vector<float> x ((size_t) (2 * window));
    const double phase = twoPi * random.nextUniform();
    for (size_t k = 0; k < x.size(); ++k)
    {
        const double t = phase + twoPi * frequency * (double) k / rate;
        double v = std::sin (t);
        if (harmonics)
            v += 0.6 * std::sin (2.0 * t + 0.3) + 0.3 * std::sin (3.0 * t + 1.1) + 0.15 * std::sin (5.0 * t);
        x[k] = (float) (0.25 * v) + 0.002f * (2.0f * random.nextUniform() - 1.0f);
    }
    return x;
}
} // namespace

TEST (TunerDifference, FftMatchesTheDirectSumOnEveryNoteTheTunerReads)
{
    // The analysis rates of 44.1 and 48 kHz hosts and of a 32 kHz one.
    for (const double rate : { 22050.0, 24000.0, 32000.0 })
    {
        const int window = (int) (0.075 * rate);
        const int tauMax = vrig::longestLag (rate, window);
        vrig::FftDifference viaFft;
        viaFft.setUp (window, tauMax);
        std::vector<float> direct ((size_t) window), fast ((size_t) window);

        // B0 on a five-string bass up to the tuner's top, in and between notes.
        for (int note = 23; note <= 89; ++note)
            for (const double cents : { 0.0, 37.0 })
                for (const bool harmonics : { false, true })
                {
                    const double frequency = midiToHz (note + cents / 100.0);
                    SCOPED_TRACE (juce::String (rate) + " Hz, note " + juce::String (note) + " +" + juce::String (cents)
                                  + " ct" + (harmonics ? ", harmonics" : ", sine"));
                    const auto x = tone (frequency, rate, window, harmonics, (uint32_t) note);
                    directDifference (x.data(), window, tauMax, direct.data());
                    viaFft.compute (x.data(), fast.data());

                    // The direct sum of W positive terms in single precision is
                    // good to about W rounding steps of its own size.
                    for (int tau = 1; tau <= tauMax; ++tau)
                        ASSERT_NEAR (fast[(size_t) tau], direct[(size_t) tau],
                                     window * FLT_EPSILON * direct[(size_t) tau] + 1e-9f)
                            << "lag " << tau;

                    const auto fromDirect = vrig::pitchFromDifference (direct.data(), tauMax, rate);
                    const auto fromFft = vrig::pitchFromDifference (fast.data(), tauMax, rate);
                    ASSERT_TRUE (fromDirect.valid);
                    EXPECT_TRUE (fromFft.valid);
                    EXPECT_EQ (fromFft.nearest, fromDirect.nearest);
                    EXPECT_NEAR (fromFft.frequency, fromDirect.frequency, 1e-4f * fromDirect.frequency);
                    EXPECT_NEAR (fromFft.cents, fromDirect.cents, 0.05f);
                }
    }
}

TEST (TunerDifference, ANoteStartingInsideTheWindowsReadsAsTheDirectSumReadsIt)
{
    // The first detections of a note: the older samples are still silence,
    // so the plain sum is exactly 0 at every lag that reaches no sound.
    constexpr double rate = 24000.0;
    const int window = 1800, tauMax = vrig::longestLag (rate, window);
    vrig::FftDifference viaFft;
    viaFft.setUp (window, tauMax);
    std::vector<float> direct ((size_t) window), fast ((size_t) window);
    for (const int onset : { 3000, 2448, 2000, 1500, 900, 300 })
        for (const int note : { 28, 45, 64 })
        {
            SCOPED_TRACE ("onset " + juce::String (onset) + ", note " + juce::String (note));
            auto x = tone (midiToHz (note), rate, window, true, 7u);
            std::fill (x.begin(), x.begin() + onset, 0.0f);
            directDifference (x.data(), window, tauMax, direct.data());
            viaFft.compute (x.data(), fast.data());
            for (int tau = 1; tau <= tauMax; ++tau)
            {
                if (direct[(size_t) tau] == 0.0f)
                {
                    ASSERT_EQ (fast[(size_t) tau], 0.0f) << "lag " << tau;
                }
                ASSERT_NEAR (fast[(size_t) tau], direct[(size_t) tau],
                             window * FLT_EPSILON * direct[(size_t) tau] + 1e-9f)
                    << "lag " << tau;
            }
            const auto fromDirect = vrig::pitchFromDifference (direct.data(), tauMax, rate);
            const auto fromFft = vrig::pitchFromDifference (fast.data(), tauMax, rate);
            EXPECT_EQ (fromFft.valid, fromDirect.valid);
            EXPECT_EQ (fromFft.nearest, fromDirect.nearest);
            EXPECT_NEAR (fromFft.frequency, fromDirect.frequency, 1e-4f * fromDirect.frequency);
        }
}

TEST (TunerDifference, SilenceAndASingleClickGiveTheDirectSum)
{
    constexpr double rate = 24000.0;
    const int window = 1800, tauMax = vrig::longestLag (rate, window);
    vrig::FftDifference viaFft;
    viaFft.setUp (window, tauMax);
    std::vector<float> x ((size_t) (2 * window), 0.0f), direct ((size_t) window), fast ((size_t) window);

    viaFft.compute (x.data(), fast.data());
    for (int tau = 1; tau <= tauMax; ++tau)
        EXPECT_EQ (fast[(size_t) tau], 0.0f) << tau;

    // A click c at k = 500 enters the sum twice, as x[k] and as x[k + tau],
    // while 500 - tau is still inside the window: d = 2 c^2 up to lag 500,
    // c^2 beyond.
    x[500] = 0.5f;
    directDifference (x.data(), window, tauMax, direct.data());
    viaFft.compute (x.data(), fast.data());
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        const float expected = tau <= 500 ? 0.5f : 0.25f;
        EXPECT_EQ (direct[(size_t) tau], expected) << tau;
        EXPECT_NEAR (fast[(size_t) tau], expected, 1e-7f) << tau;
    }
}
