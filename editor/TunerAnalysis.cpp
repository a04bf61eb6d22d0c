#include "editor/TunerAnalysis.h"

#include "engine/SampleGuard.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr double analysisTargetRate = 24000.0;
constexpr double windowSeconds = 0.075; // W; the ring holds two windows
constexpr double lowestLagHz = 26.0;
constexpr double highestLagHz = 1400.0;
constexpr double highPassHz = 22.0;
constexpr double lowPassHz = 1500.0;
constexpr double silenceMeanSquare = 1e-7;
constexpr float dipThreshold = 0.15f;
constexpr float lowestValidHz = 25.0f, highestValidHz = 1500.0f;

// Below this the window is too short to hold the lag range; a host never
// runs this slowly, so such a rate only means "nothing to analyse".
constexpr double lowestUsableRate = 1000.0;

bool isUsableRate (double rate) noexcept { return std::isfinite (rate) && rate >= lowestUsableRate; }

int floorDivide (int a, int b) noexcept { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }
} // namespace

std::string noteNameWithOctave (int midiNote)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return std::string (names[((midiNote % 12) + 12) % 12]) + std::to_string (floorDivide (midiNote, 12) - 1);
}

TunerAnalysis::TunerAnalysis() : pullBuffer ((size_t) pullChunk) {}

void TunerAnalysis::setUp (double newSampleRate)
{
    fs = newSampleRate;
    referenceA4 = 440.0;
    decimation = std::max (1, (int) std::lround (fs / analysisTargetRate));
    rate = fs / decimation;
    window = (int) (windowSeconds * rate);

    // The tuner's band limits use Q 0.7071 (not the engine's full-precision
    // Butterworth value), so readings match the tuner's documented response.
    constexpr double bandQ = 0.7071;
    for (auto* section : { &highPass, &lowPass1, &lowPass2 })
        section->reset();
    designHighPass (highPass, fs, highPassHz, bandQ);
    designLowPass (lowPass1, fs, lowPassHz, bandQ);
    designLowPass (lowPass2, fs, lowPassHz, bandQ);

    // Samples taken at the old rate would read as a wrong pitch: start empty.
    ring.assign ((size_t) (2 * window), 0.0f);
    linear.assign ((size_t) (2 * window), 0.0f);
    normalisedDifference.assign ((size_t) window, 0.0f);
    maxLag = longestLag (rate, window);
    difference.setUp (window, maxLag);
    decimationCounter = 0;
    writeIndex = 0;
}

void TunerAnalysis::filterIntoRing (const float* samples, int count) noexcept
{
    const int ringSize = 2 * window;
    for (int i = 0; i < count; ++i)
    {
        // A non-finite sample would stay in the sections' state for good, and
        // an absurd level would take them seconds to forget.
        const float in = guardedSample (samples[i]);
        const auto a = (float) highPass.process (in);
        const auto b = (float) lowPass1.process (a);
        const auto out = (float) lowPass2.process (b);

        if (++decimationCounter >= decimation)
        {
            decimationCounter = 0;
            ring[(size_t) writeIndex] = out;
            writeIndex = (writeIndex + 1) % ringSize;
        }
    }
}

bool TunerAnalysis::tunerUpdate (TapFifo& tap, double publishedSampleRate)
{
    if (! isUsableRate (publishedSampleRate))
    {
        while (tap.pull (pullBuffer.data(), pullChunk) > 0)
        {}
        window = 0;
        fs = 0.0;
        return false;
    }

    if (std::abs (publishedSampleRate - fs) > 0.5)
        setUp (publishedSampleRate);

    for (int n; (n = tap.pull (pullBuffer.data(), pullChunk)) > 0;)
        filterIntoRing (pullBuffer.data(), n);

    if (++tickCounter < ticksPerDetection)
        return false;
    tickCounter = 0;
    holdReading (detectPitch());
    ++detections;
    return true;
}

void TunerAnalysis::holdReading (const PitchReading& reading) noexcept
{
    if (reading.valid)
    {
        // A new note snaps the needle; the same note glides below.
        if (! hasReading() || reading.nearest != held.nearest)
            shownCents = reading.cents;
        held = reading;
        misses = 0;
    }
    else if (++misses > missesHeld)
    {
        held = {};
        misses = std::min (misses, 1000);
    }
    shownCents += 0.5f * (held.cents - shownCents);
}

PitchReading TunerAnalysis::detectPitch()
{
    latest = {};
    if (! usable())
        return latest;

    const int size = 2 * window;
    double squares = 0.0;
    for (int k = 0; k < size; ++k)
    {
        const float v = ring[(size_t) ((writeIndex + k) % size)];
        linear[(size_t) k] = v;
        squares += (double) v * v;
    }
    if (! (squares / size >= silenceMeanSquare))
        return latest;

    difference.compute (linear.data(), normalisedDifference.data());
    latest = pitchFromDifference (normalisedDifference.data(), maxLag, rate, referenceA4);
    return latest;
}

int longestLag (double analysisRate, int window) noexcept
{
    return std::min ((int) (analysisRate / lowestLagHz), window - 1);
}

PitchReading pitchFromDifference (float* d, int tauMax, double analysisRate, double referenceA4) noexcept
{
    PitchReading reading;
    const int shortestLag = (int) (analysisRate / highestLagHz);
    const int tauMin = shortestLag >= 3 ? shortestLag : 2;

    // Normalised by its running mean.
    d[0] = 1.0f;
    double runningSum = 0.0;
    for (int tau = 1; tau <= tauMax; ++tau)
    {
        runningSum += d[tau];
        d[tau] = runningSum > 0.0 ? (float) (tau * (double) d[tau] / runningSum) : 1.0f;
    }

    // The first dip under the threshold, then down to its bottom.
    int tau = tauMin;
    while (tau < tauMax && ! (d[tau] < dipThreshold))
        ++tau;
    if (tau >= tauMax)
        return reading;
    while (tau + 1 < tauMax && d[tau + 1] < d[tau])
        ++tau;
    // Still falling at the longest lag: the period lies beyond the range
    // (a 24 Hz tone would otherwise read as 26 Hz).
    if (d[tau + 1] < d[tau])
        return reading;

    const float curvature = d[tau - 1] - 2.0f * d[tau] + d[tau + 1];
    float delta = 0.0f;
    if (std::abs (curvature) > 1e-9f)
        delta = std::clamp (0.5f * (d[tau - 1] - d[tau + 1]) / curvature, -1.0f, 1.0f);

    reading.frequency = (float) (analysisRate / (tau + delta));
    reading.note = (float) (12.0 * std::log2 (reading.frequency / referenceA4) + 69.0);
    reading.nearest = (int) std::lround (reading.note);
    reading.cents = (reading.note - (float) reading.nearest) * 100.0f;
    reading.valid = reading.frequency > lowestValidHz && reading.frequency < highestValidHz;
    return reading;
}

} // namespace vrig
