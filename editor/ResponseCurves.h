#pragma once
// The frequency responses the editor draws over the spectrum. They are
// evaluated with the filter designs and response functions of the engine
// stages themselves, so that every drawn curve is the heard one. Plain C++:
// no JUCE, no shared state.
#include "cabinet/ImpulseConditioning.h"
#include "engine/EngineSettings.h"
#include "engine/Filters.h"
#include "engine/ToneStack.h"

namespace vrig
{

// The rate the curves are computed for: the host's, but never below 8 kHz.
double curveSampleRate (double hostRate) noexcept;

class ResponseCurves
{
public:
    // Designs every filter once for these settings; the queries then only
    // evaluate them.
    void update (const EngineSettings&, double hostRate) noexcept;

    // Tone stack (normalised as the amp head does), presence, resonance and,
    // when on, the graphic EQ; -40 ... 40 dB.
    double ampDb (double frequency) const noexcept;
    // The cabinet's own curve (see centreOnMidBand) with its low and high
    // cuts; -60 ... 40 dB.
    double cabinetDb (double frequency, const ResponseCurve& cabinetCurve) const noexcept;
    // The five post-EQ bands, or 0 dB while the EQ is off; -40 ... 40 dB.
    double postEqDb (double frequency) const noexcept;

private:
    static constexpr int numBands = 5;

    double rate = 48000.0, ampRate = 192000.0;

    int32_t stackType = 0;
    ToneStackComponents stackParts;
    ToneKnobs knobs;
    double stackNormalisationDb = 0.0;
    int normalisedModel = -1;
    double normalisedRate = 0.0;
    Biquad presence, depth;
    bool geqOn = false;
    Biquad geq[numBands];

    bool lowCutOn = false, highCutOn = false;
    Biquad lowCut, highCut;

    bool eqOn = false;
    Biquad eq[numBands];
};

// Shifts a cabinet curve so that the mean of its points between 200 Hz and
// 4 kHz sits at 0 dB: the curve then shows colour, not level.
void centreOnMidBand (ResponseCurve&) noexcept;

// The curve interpolated linearly at a frequency; point j lies at
// 20 Hz x 1000^(j / 159).
double responseCurveAt (const ResponseCurve&, double frequency) noexcept;

} // namespace vrig
