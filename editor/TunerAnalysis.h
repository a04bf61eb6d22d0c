#pragma once
// The chromatic tuner's ear: drains the processor's input tap on the
// editor's timer, band-limits and decimates it to about 24 kHz, keeps a
// 150 ms window and, every third tick, looks for a pitch in it. The held
// reading and the smoothed needle are what the tuner panel paints.
// Message thread only; allocates only when the sample rate changes.
#include "editor/TunerDifference.h"
#include "engine/Filters.h"
#include "shell/TapFifo.h"

#include <string>
#include <vector>

namespace vrig
{

struct PitchReading
{
    bool valid = false;
    float frequency = 0.0f; // Hz
    float note = 0.0f;      // fractional MIDI note number
    int nearest = 0;        // MIDI note number
    float cents = 0.0f;     // -50..+50 from the nearest note
};

// "A4" for MIDI note 69, "C4" for 60.
std::string noteNameWithOctave (int midiNote);

// The longest lag a detection looks at (about 26 Hz), below the window length.
int longestLag (double analysisRate, int window) noexcept;

// The rest of a detection, from the difference function d[1..tauMax] at
// the analysis rate: normalisation by its running mean (in place), the first
// dip under the threshold, its bottom and the parabola through it.
PitchReading pitchFromDifference (float* d, int tauMax, double analysisRate, double referenceA4 = 440.0) noexcept;

class TunerAnalysis
{
public:
    static constexpr int ticksPerDetection = 3;
    static constexpr int missesHeld = 8; // detections without a pitch before the reading goes
    static constexpr int pullChunk = 4096;

    TunerAnalysis();

    // One tick of the editor's timer. Drains the tap at the published rate
    // and, on every third tick, runs a detection and updates the held
    // reading and the needle. Returns true when that happened (repaint).
    bool tunerUpdate (TapFifo& tap, double publishedSampleRate);

    // One detection on the current window.
    PitchReading detectPitch();

    bool hasReading() const noexcept { return misses <= missesHeld; }
    const PitchReading& heldReading() const noexcept { return held; }
    float displayedCents() const noexcept { return shownCents; }
    // The last detection's own result, held or not.
    const PitchReading& lastDetection() const noexcept { return latest; }
    // How many detections have run; a reader that does not tick the analysis
    // itself sees a new one when this moves.
    int detectionCount() const noexcept { return detections; }

    double sampleRate() const noexcept { return fs; }
    int decimationFactor() const noexcept { return decimation; }
    double analysisRate() const noexcept { return rate; }
    int windowLength() const noexcept { return window; }

private:
    void setUp (double newSampleRate);
    void filterIntoRing (const float* samples, int count) noexcept;
    void holdReading (const PitchReading& reading) noexcept;
    bool usable() const noexcept { return window > 0; }

    double fs = 0.0, referenceA4 = 440.0, rate = 0.0;
    int decimation = 1, window = 0, maxLag = 0;
    Biquad highPass, lowPass1, lowPass2;
    int decimationCounter = 0, writeIndex = 0, tickCounter = 0;
    std::vector<float> ring, linear, normalisedDifference, pullBuffer;
    FftDifference difference;

    PitchReading held, latest;
    int misses = 1000; // nothing held
    int detections = 0;
    float shownCents = 0.0f;
};

} // namespace vrig
