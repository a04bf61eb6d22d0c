// The tuner's analysis fed as the editor feeds it: the audio side pushes
// 16 ms of samples into the tap, then the timer tick drains it.
#include "editor/TunerAnalysis.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
// Checks that the analysis finds the right note, cents and frequency from 31 Hz to 1.4 kHz,
// refuses input that is too weak or too low, and steadies what it displays across missed
// detections. The fixture synthesises a signal by sample index, and play() keeps a snapshot for
// each tick on which tunerUpdate() returned true. A test then judges that list or the tuner's
// final state. Tap, tuner and sample position are shared by the play() calls of one test, so a
// later call meets samples of the earlier one still in the windows. The last test covers note
// names alone and needs no tuner.
constexpr double twoPi = 6.283185307179586;

// Fractions of a note are hundredths of a semitone: 45.2 is 20 cents above A2, and 12 notes up
// doubles the frequency.
double midiToHz (double note) { return 440.0 * std::pow (2.0, (note - 69.0) / 12.0); }

// What the panel could paint after one detection.
struct Detection
{
    // The raw result of this detection may be invalid; the held one is the last good reading, kept
    // through a limited run of misses.
    vrig::PitchReading detected, held;
    bool shown = false;
    float displayedCents = 0.0f;
};

// A signal as a function of the sample index at the given rate.
using Signal = std::function<float (long long n)>;

// A sine whose frequency can change without a phase jump.
struct Oscillator
{
    // Kept within one turn, so a long run loses no precision in the sine's argument.
    double phase = 0.0;
    float next (double frequency, double rate, float amplitude)
    {
        // The sample is taken before the phase advances, so a new frequency bends the slope from
        // here on but never the value.
        const auto v = amplitude * (float) std::sin (phase);
        phase = std::fmod (phase + twoPi * frequency / rate, twoPi);
        return v;
    }
};

// Each test gets its own tap, tuner and sample position. Within a test they carry over from one
// play() to the next, held reading included.
class TunerAnalysis : public ::testing::Test
{
protected:
    std::unique_ptr<vrig::TapFifo> tap = std::make_unique<vrig::TapFifo>();
    vrig::TunerAnalysis tuner;
    // Index of the next sample to synthesise. It runs on across play() calls, so a second signal
    // does not start at n = 0.
    long long position = 0;
    // Keeps the fraction that a block cannot hold. At 44.1 kHz a tick is 705.6 samples: the total
    // goes 705.6, 1411.2, so the blocks have 705 and then 706 samples and the average rate stays
    // right.
    double pushedUntil = 0.0; // in samples, exact

    // Plays `seconds` of the signal in 16 ms ticks; returns every detection.
    std::vector<Detection> play (double rate, double seconds, const Signal& signal)
    {
        std::vector<Detection> detections;
        std::vector<float> block;
        // Rounded to whole ticks: 0.3 s gives 18.75, so 19 ticks or 304 ms.
        const int ticks = (int) std::lround (seconds / 0.016);
        for (int t = 0; t < ticks; ++t)
        {
            pushedUntil += 0.016 * rate;
            block.clear();
            for (; position < (long long) pushedUntil; ++position)
                block.push_back (signal (position));
            tap->push (block.data(), (int) block.size());
            // A tick without a detection returns false and leaves no entry, so indices into the
            // returned list count detections, not ticks.
            if (tuner.tunerUpdate (*tap, rate))
                detections.push_back (
                    { tuner.lastDetection(), tuner.heldReading(), tuner.hasReading(), tuner.displayedCents() });
        }
        return detections;
    }

    static Signal sine (double frequency, double rate, float amplitude = 0.3f)
    {
        // Captured by value, because the returned function outlives this call. Computing the angle
        // from n avoids the drift of a running sum.
        return [=] (long long n) { return amplitude * (float) std::sin (twoPi * frequency * (double) n / rate); };
    }
};

const double rates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

TEST_F (TunerAnalysis, DecimatesToAboutTwentyFourKilohertz)
{
    struct Case
    {
        // The expected window is 75 ms of the decimated rate, cut to a whole number: 0.075 * 22050
        // = 1653.75 gives 1653, and 0.075 * 24000 gives 1800. At 32 kHz halving would leave only
        // 16 kHz, so the factor stays 1.
        double rate;
        int factor;
        double analysisRate;
        int window;
    };
    const Case cases[] = {
        { 44100.0, 2, 22050.0, 1653 }, { 88200.0, 4, 22050.0, 1653 },  { 48000.0, 2, 24000.0, 1800 },
        { 96000.0, 4, 24000.0, 1800 }, { 192000.0, 8, 24000.0, 1800 }, { 32000.0, 1, 32000.0, 2400 }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        // The tap is empty here: passing a new rate is enough to set the tuner up for it.
        tuner.tunerUpdate (*tap, c.rate);
        EXPECT_EQ (tuner.sampleRate(), c.rate);
        EXPECT_EQ (tuner.decimationFactor(), c.factor);
        EXPECT_DOUBLE_EQ (tuner.analysisRate(), c.analysisRate);
        EXPECT_EQ (tuner.windowLength(), c.window);
    }
}

TEST_F (TunerAnalysis, RateWobbleBelowHalfAHertzKeepsTheSetUp)
{
    tuner.tunerUpdate (*tap, 48000.0);
    tuner.tunerUpdate (*tap, 48000.4);
    EXPECT_EQ (tuner.sampleRate(), 48000.0);
    // The comparison is with the rate of the set-up, 48000.0, and not with the last one passed.
    // The step from 48000.4 is only 0.2 Hz, yet the 0.6 Hz from the set-up counts as a new rate.
    tuner.tunerUpdate (*tap, 48000.6);
    EXPECT_EQ (tuner.sampleRate(), 48000.6);
}

// From the low B of a five-string bass to 1.4 kHz, sharp and flat, at the
// common host rates.
TEST_F (TunerAnalysis, ReadsNotesAndCentsAcrossTheRangeAtEveryRate)
{
    struct Case
    {
        int note;
        double cents;
    };
    const Case cases[] = { { 23, 0.0 },   { 23, 18.0 }, { 28, -25.0 }, { 33, 7.0 }, { 40, -12.0 },
                           { 45, 0.0 },   { 52, 35.0 }, { 57, -40.0 }, { 64, 4.0 }, { 69, 0.0 },
                           { 76, -30.0 }, { 81, 22.0 }, { 86, -15.0 }, { 89, 9.0 } };
    for (double rate : rates)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, note " + juce::String (c.note) + " " + juce::String (c.cents)
                          + " ct");
            const double frequency = midiToHz (c.note + c.cents / 100.0);
            // The tuner carries on from the previous case, so the tone must last long enough to
            // push the old note out. Two windows are 150 ms, and the last detection of these 304
            // ms lies well past that.
            const auto detections = play (rate, 0.3, sine (frequency, rate));
            ASSERT_FALSE (detections.empty());
            const auto& last = detections.back();
            ASSERT_TRUE (last.detected.valid);
            // The lag grid coarsens with pitch: 17 lags per period at 1.4 kHz.
            const double toleranceCents = 1.0 + 2.5 * frequency / 1000.0;
            EXPECT_EQ (last.detected.nearest, c.note);
            EXPECT_NEAR (last.detected.cents, c.cents, toleranceCents);
            // This field is the fractional MIDI note, in semitones, hence the division of the
            // tolerance by 100.
            EXPECT_NEAR (last.detected.note, c.note + c.cents / 100.0, toleranceCents / 100.0);
            // One cent is a frequency ratio of about 1.00058, so 0.0006 per cent of tolerance is
            // that step rounded up.
            EXPECT_NEAR (last.detected.frequency, frequency, frequency * toleranceCents * 0.0006);
        }
}

TEST_F (TunerAnalysis, ReadsThroughNoise)
{
    constexpr double rate = 48000.0;
    vrig::Xorshift32 random (11);
    for (int note : { 28, 45, 64, 81 })
    {
        SCOPED_TRACE (note);
        // The level behind the 17 dB: uniform noise of peak a has an RMS of a / 1.732, so the
        // noise RMS is 0.03 against 0.3 / 1.414 = 0.212 for the tone.
        const auto tone = sine (midiToHz (note), rate, 0.3f);
        // Broadband noise about 17 dB below the tone.
        const auto detections = play (
            rate, 0.5, [&] (long long n) { return tone (n) + 0.03f * 1.732f * (2.0f * random.nextUniform() - 1.0f); });
        int valid = 0;
        // The first half is skipped because its windows may still mix in the previous note, or be
        // partly empty for the first one.
        for (size_t i = detections.size() / 2; i < detections.size(); ++i)
        {
            const auto& d = detections[i].detected;
            if (! d.valid)
                continue;
            ++valid;
            EXPECT_EQ (d.nearest, note);
            EXPECT_NEAR (d.cents, 0.0, 5.0);
        }
        // Noise may cost a detection: of ten, the last five are looked at and four must be valid.
        EXPECT_GE (valid, (int) detections.size() / 2 - 1);
    }
}

// A plucked low E: rich in harmonics, the second as loud as the first at
// the start, dying away over a second and a half.
TEST_F (TunerAnalysis, FollowsADecayingPluckedNoteWithoutOctaveErrors)
{
    constexpr double rate = 44100.0;
    const double f = midiToHz (40);
    const auto detections = play (rate, 2.0, [&] (long long n) {
        const double t = (double) n / rate;
        double v = 0.0;
        for (int k = 1; k <= 8; ++k)
            v += (k == 2 ? 1.0 : 1.0 / k) * std::exp (-t * (1.5 + 0.6 * k)) * std::sin (twoPi * f * k * t + k);
        return (float) (0.4 * v);
    });
    int valid = 0;
    // The count of valid readings also tells the first of them from the rest, so it is raised only
    // after the checks have used it.
    for (size_t i = 0; i < detections.size(); ++i)
        if (const auto& d = detections[i].detected; d.valid)
        {
            EXPECT_EQ (d.nearest, 40) << "detection " << i;
            // The first reading comes from a window still partly empty.
            EXPECT_NEAR (d.cents, 0.0, valid == 0 ? 5.0 : 1.0) << "detection " << i;
            ++valid;
        }
    EXPECT_GE (valid, (int) detections.size() - 3);
}

TEST_F (TunerAnalysis, HeldReadingLastsEightMissesThenDrops)
{
    constexpr double rate = 48000.0;
    play (rate, 0.3, sine (110.0, rate));
    ASSERT_TRUE (tuner.hasReading());
    EXPECT_EQ (tuner.heldReading().nearest, 45);
    EXPECT_NEAR (tuner.displayedCents(), 0.0, 1.0);

    const auto silence = play (rate, 1.0, [] (long long) { return 0.0f; });
    // Detections stay valid while the windows still hold some of the tone. This ends up as the
    // index of the first miss after the last valid detection, or 0 if silence gave none.
    size_t lastValid = 0;
    for (size_t i = 0; i < silence.size(); ++i)
        if (silence[i].detected.valid)
            lastValid = i + 1;
    // Leaves room for the eight held misses and at least two after them, so neither loop below can
    // pass by being empty.
    ASSERT_LT (lastValid + 9, silence.size());
    for (size_t i = lastValid; i < lastValid + 8; ++i)
    {
        EXPECT_TRUE (silence[i].shown) << "miss " << i - lastValid + 1;
        EXPECT_EQ (silence[i].held.nearest, 45);
    }
    // From the ninth miss on, nothing may be shown again.
    for (size_t i = lastValid + 8; i < silence.size(); ++i)
        EXPECT_FALSE (silence[i].shown) << "miss " << i - lastValid + 1;
    EXPECT_FALSE (tuner.heldReading().valid);
}

TEST_F (TunerAnalysis, TooQuietOrTooLowGivesNoReading)
{
    // The mean square of a sine is half its amplitude squared: 3.0e-4 gives 4.5e-8, under the
    // limit, and 2.0e-3 gives 2e-6, above it.
    struct Case
    {
        const char* what;
        double frequency;
        float amplitude;
        bool read;
    };
    const Case cases[] = { { "mean square under 1e-7", 110.0, 3.0e-4f, false },
                           { "quiet but above it", 110.0, 2.0e-3f, true },
                           { "24 Hz", 24.0, 0.5f, false },
                           { "low B, 30.9 Hz", 30.87, 0.5f, true } };
    for (double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + " at " + juce::String (rate));
            vrig::TunerAnalysis fresh;
            // Drops the held reading and the old samples. Otherwise the cases that must not read
            // would start with the note of the case before.
            tuner = fresh;
            const auto detections = play (rate, 0.5, sine (c.frequency, rate, c.amplitude));
            int valid = 0;
            for (const auto& d : detections)
                valid += d.detected.valid ? 1 : 0;
            // Two misses are allowed while the windows fill. A case that must not read gets no
            // such allowance: one valid detection fails it.
            if (c.read)
                EXPECT_GE (valid, (int) detections.size() - 2);
            else
                EXPECT_EQ (valid, 0);
            EXPECT_EQ (tuner.hasReading(), c.read);
        }
}

TEST_F (TunerAnalysis, NeedleSnapsOnANewNoteAndGlidesHalfwayWithinOne)
{
    constexpr double rate = 48000.0;
    Oscillator osc;
    double frequency = midiToHz (45);
    // The frequency is captured by reference and read at each sample, so assigning it between
    // calls retunes the running oscillator. The sample index is ignored.
    const auto playAt = [&] (double seconds) {
        return play (rate, seconds, [&] (long long) { return osc.next (frequency, rate, 0.3f); });
    };

    playAt (0.4);
    ASSERT_TRUE (tuner.hasReading());
    EXPECT_NEAR (tuner.displayedCents(), 0.0, 1.0);

    // Same note, 20 cents sharp: the needle moves halfway per detection.
    frequency = midiToHz (45.2);
    float before = tuner.displayedCents();
    const auto sharp = playAt (0.6);
    for (const auto& d : sharp)
    {
        ASSERT_EQ (d.held.nearest, 45);
        // For a steady target of 20 cents the needle would go 0, 10, 15, 17.5. The target itself
        // still moves while the windows change over, so each step is checked against the reading
        // held at that detection.
        EXPECT_NEAR (d.displayedCents, before + 0.5f * (d.held.cents - before), 1e-4);
        before = d.displayedCents;
    }
    EXPECT_NEAR (sharp.back().displayedCents, 20.0, 2.0);

    // A new note, 30 cents flat: the needle jumps to it.
    frequency = midiToHz (52 - 0.3);
    before = tuner.displayedCents();
    const auto next = playAt (0.4);
    bool snapped = false;
    // Takes the first detection whose held note is no longer 45, whichever note it is, since
    // windows holding both tones need not read 52 yet.
    for (const auto& d : next)
        if (! snapped && d.held.nearest != 45)
        {
            snapped = true;
            // Exact equality: the cents are taken over as they are, with no averaging from the old
            // needle position.
            EXPECT_EQ (d.displayedCents, d.held.cents);
        }
    EXPECT_TRUE (snapped);
    EXPECT_EQ (next.back().held.nearest, 52);
    EXPECT_NEAR (next.back().displayedCents, -30.0, 2.0);
}

// Bad input never leaves a NaN on screen and never jams the tuner: it reads
// a clean note again once the window has refilled.
TEST_F (TunerAnalysis, RecoversFromNonFiniteAndFullScaleInput)
{
    constexpr double rate = 48000.0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        Signal signal;
    };
    vrig::Xorshift32 random (5);
    // Each case strains the arithmetic differently. Opposite infinities turn into NaN when added,
    // and 3.0e38 is just below the largest float, about 3.4e38, so squaring it or adding two such
    // samples overflows.
    const Case cases[] = {
        { "NaN bursts",
          [=] (long long n) { return n % 1000 < 10 ? nan : 0.3f * (float) std::sin (0.01 * (double) n); } },
        { "infinities", [=] (long long n) { return n % 2 == 0 ? inf : -inf; } },
        { "full-scale noise", [&] (long long) { return 2.0f * random.nextUniform() - 1.0f; } },
        { "absurd levels", [] (long long n) { return (n / 40) % 2 == 0 ? 3.0e38f : -3.0e38f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Start from a held note so that the bad input meets a live reading.
        play (rate, 0.3, sine (220.0, rate));
        // The numbers must be finite in invalid detections too, because a NaN that entered the
        // gliding needle would stay in it.
        for (const auto& d : play (rate, 0.5, c.signal))
        {
            EXPECT_TRUE (std::isfinite (d.displayedCents));
            EXPECT_TRUE (std::isfinite (d.detected.frequency));
            EXPECT_TRUE (std::isfinite (d.detected.cents));
            EXPECT_TRUE (std::isfinite (d.held.cents));
        }
        // Long enough, at 25 ticks or 400 ms, for the bad samples to leave both windows. 329.63 Hz
        // is E4, note 64.
        const auto after = play (rate, 0.4, sine (329.63, rate));
        ASSERT_TRUE (after.back().detected.valid);
        EXPECT_EQ (after.back().held.nearest, 64);
        EXPECT_NEAR (after.back().displayedCents, 0.0, 2.0);
    }
}

TEST_F (TunerAnalysis, ANewRateForgetsSamplesTakenAtTheOldOne)
{
    play (48000.0, 0.3, sine (440.0, 48000.0));
    ASSERT_TRUE (tuner.lastDetection().valid);
    // The host switched to 96 kHz and nothing new has arrived yet.
    for (int tick = 0; tick < 3; ++tick)
        tuner.tunerUpdate (*tap, 96000.0);
    // Three ticks bring one detection. Nothing was pushed, so a valid result could only come from
    // 48 kHz samples, which would be read at the wrong pitch.
    EXPECT_FALSE (tuner.lastDetection().valid);
    EXPECT_TRUE (tuner.hasReading()); // held through the miss
}

TEST (NoteNames, SharpsAndOctaveNumbersFromMidiNotes)
{
    // The octave is the note divided by 12, rounded down, minus 1: 60 gives 5 - 1 = 4. Note -1
    // must round down to -1 and give B-2, where plain integer division would give 0 and the wrong
    // octave.
    const std::pair<int, const char*> cases[] = { { 60, "C4" }, { 69, "A4" },  { 23, "B0" },
                                                  { 28, "E1" }, { 61, "C#4" }, { 70, "A#4" },
                                                  { 0, "C-1" }, { 127, "G9" }, { -1, "B-2" } };
    for (const auto& [note, name] : cases)
        EXPECT_EQ (vrig::noteNameWithOctave (note), name) << note;
}
} // namespace
