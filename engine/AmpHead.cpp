#include "engine/AmpHead.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace vrig
{
namespace
{
inline float clamp01 (float x) noexcept
{
    return std::min (std::max (x, 0.0f), 1.0f);
}

// Everything the per-sample loop updates, copied out of the head for the
// length of a block so that it lives in registers rather than behind the
// sample pointer.
struct HeadState
{
    Biquad inputHighPass, clean1, clean2, depth, presence, lowCut, highCut;
    OnePole bright;
    ThirdOrderSection network;
    Biquad sections[5];
    ParamSmoother preGain, drive, level, blend;
    float sagEnv;
};

// The soft clipper closing the preamp; drive u = preampClip.
struct Clipper
{
    float in, out; // 1 + u, 1 + u/2

    float operator() (float a) const noexcept { return softClip (in * a) / out; }
};

template <int Model>
struct Preamp
{
    static constexpr const AmpModel& m = ampModels[Model];
    static constexpr int last = m.stageCount - 1;
    static constexpr bool clips = m.preampClip > 0.0f;

    template <int J, typename Stage>
    static float stage (Stage* st, HeadState& h, float a, float g, float stackGain, Clipper clip) noexcept
    {
        auto& s = st[J];
        if constexpr (J == m.gainStage)
            a = h.bright.process (g * a);
        float x = s.coupling.process (a);
        if constexpr (m.stages[J].shelfHz > 0.0f)
            x = s.shelf.process (x);
        const float v = x * s.p.gain + s.p.bias - 0.35f * s.env;
        followEnvelope (s.env, std::max (v, 0.0f), s.attack, s.release);
        // Every stage inverts and rests at zero output.
        a = s.lowPass.process (-(tubeShaper (v) - s.rest));
        if constexpr (J == m.stackAfterStage)
        {
            if constexpr (J == last && clips)
                a = clip (a);
            a = stackOutput (h, a) * stackGain;
        }
        return a;
    }

    static float stackOutput (HeadState& h, float a) noexcept
    {
        if constexpr (m.stackType == ToneStack::passive)
            return (float) h.network.process (a);
        constexpr int used = m.stackType == ToneStack::midSweep ? 5 : 3;
        for (int i = 0; i < used; ++i)
            a = (float) h.sections[i].process (a);
        return a;
    }

    template <typename Stage, size_t... J>
    static float run (Stage* st, HeadState& h, float a, float g, float stackGain, Clipper clip,
                      std::index_sequence<J...>) noexcept
    {
        ((a = stage<(int) J> (st, h, a, g, stackGain, clip)), ...);
        if constexpr (m.stackAfterStage != last && clips)
            a = clip (a);
        return a;
    }
};

static_assert ([] {
    for (const auto& m : ampModels)
        if (m.gainStage >= m.stageCount || m.stackAfterStage >= m.stageCount || m.stageCount < 2 || m.stageCount > 4)
            return false;
    return true;
}(), "every model must reach its gain stage and its tone stack");
} // namespace

void AmpHead::prepare (double fs) noexcept
{
    sampleRate = fs;
    const float smoothing = (float) smoothingCoefficient (0.03, fs);
    for (auto* s : { &preGainSmoother, &driveSmoother, &levelSmoother, &blendSmoother })
        s->c = smoothing;
    sagAttack = (float) smoothingCoefficient (0.008, fs);
    sagRelease = (float) smoothingCoefficient (0.22, fs);
    stack.setSampleRate (fs);
    builtModel = numAmpModels;
    rebuildModel();
    reset();
}

void AmpHead::update (const EngineSettings& s) noexcept
{
    controls = { s.ampModel, s.ampGain,  s.ampBass,   s.ampMid,   s.ampTreble,  s.ampPresence, s.ampDepth, s.ampMaster,
                 s.ampLevel, s.ampBright, s.ampSag, s.ampBlend, s.ampMidFreq, s.ampUltraLo,  s.ampUltraHi };
    if (controls.model != builtModel)
        rebuildModel();
}

void AmpHead::reset() noexcept
{
    for (auto& s : stages)
    {
        s.coupling.reset();
        s.shelf.reset();
        s.lowPass.reset();
        s.env = 0.0f;
    }
    stack.reset();
    for (auto* b : { &presenceFilter, &depthFilter, &outputLowCut, &outputHighCut, &clean1, &clean2, &inputHighPass })
        b->reset();
    bright.reset();
    sagEnv = 0.0f;
    preGainSmoother.v = preGainTarget > -99.0f ? preGainTarget : 0.0f;
}

void AmpHead::rebuildModel() noexcept
{
    row = ampModelInfo (controls.model);
    builtModel = controls.model;
    kernel = kernelFor ((int) (&ampModelInfo (controls.model) - ampModels));

    const float envAttack = (float) smoothingCoefficient (0.0004, sampleRate);
    const float envRelease = (float) smoothingCoefficient (0.04, sampleRate);
    for (int i = 0; i < row.stageCount; ++i)
    {
        auto& s = stages[i];
        s.p = row.stages[i];
        designOnePoleHighPass (s.coupling, sampleRate, std::max (s.p.lowCutHz, 5.0f));
        if (s.p.shelfHz > 0.0f)
            designFirstOrderLowShelf (s.shelf, sampleRate, s.p.shelfHz, s.p.shelfDb);
        else
            s.shelf = OnePole {};
        designOnePoleLowPass (s.lowPass, sampleRate, s.p.highCutHz);
        s.attack = envAttack;
        s.release = envRelease;
        s.rest = tubeShaper (s.p.bias);
        s.coupling.reset();
        s.shelf.reset();
        s.lowPass.reset();
        s.env = 0.0f;
    }

    stack.setModel (row.stackType, stackComponents (row));

    designHighPass (inputHighPass, sampleRate, row.isBass ? 15.0 : 25.0, 0.6);
    designHighPass (outputLowCut, sampleRate, row.outputLowCutHz, 0.6);
    designLowPass (outputHighCut, sampleRate, row.outputHighCutHz, 0.6);
    designLowPass (clean1, sampleRate, 180.0, 0.70710678);
    designLowPass (clean2, sampleRate, 180.0, 0.70710678);

    lastBrightDb = lastPresenceDb = lastDepthDb = -1.0f;
    stackNormalisation = dbToGain ((float) (-toneStackNormalisationDb (row, sampleRate) + row.stackTrimDb));
    designStep();
}

void AmpHead::designStep() noexcept
{
    const float brightDb = controls.bright ? (1.0f - 0.75f * clamp01 (controls.gain * 0.1f)) * row.brightDb : 0.0f;
    if (std::fabs (brightDb - lastBrightDb) > 0.01f || controls.bright != lastBright)
    {
        designFirstOrderHighShelf (bright, sampleRate, row.brightHz, brightDb);
        lastBrightDb = brightDb;
        lastBright = controls.bright;
    }

    const float presenceDb = clamp01 (controls.presence * 0.1f) * row.presenceMaxDb;
    if (std::fabs (presenceDb - lastPresenceDb) > 0.01f)
    {
        designHighShelf (presenceFilter, sampleRate, row.presenceHz, presenceDb, 0.7);
        lastPresenceDb = presenceDb;
    }

    const float depthDb = clamp01 (controls.depth * 0.1f) * row.depthMaxDb;
    if (std::fabs (depthDb - lastDepthDb) > 0.01f)
    {
        designPeak (depthFilter, sampleRate, row.depthHz, 0.8, depthDb);
        lastDepthDb = depthDb;
    }

    stack.update ({ clamp01 (controls.bass * 0.1f), clamp01 (controls.mid * 0.1f), clamp01 (controls.treble * 0.1f),
                    controls.midFreq, controls.ultraLo, controls.ultraHi });
}

void AmpHead::process (float* samples, int count) noexcept
{
    designStep();

    preGainTarget = dbToGain (row.gainDbMin + (row.gainDbMax - row.gainDbMin) * clamp01 (controls.gain * 0.1f));
    const float drive = dbToGain (clamp01 (controls.master * 0.1f) * 36.0f - 30.0f) * row.powerDrive;
    BlockValues v;
    v.preGain = preGainTarget;
    v.drive = drive;
    // More drive, less output.
    v.level = dbToGain (row.outputTrimDb + controls.level) / std::pow (std::max (drive, 0.02f), 0.6f);
    v.blend = clamp01 (controls.blend) * 2.5f;
    v.sagDepth = std::min (std::max (row.sagAmount * controls.sag * 2.0f, 0.0f), 0.9f);

    (this->*kernel) (samples, count, v);
}

template <int Model>
void AmpHead::run (float* samples, int count, const BlockValues& v) noexcept
{
    using P = Preamp<Model>;
    constexpr const AmpModel& m = ampModels[Model];
    const Clipper clip { 1.0f + m.preampClip, 1.0f + 0.5f * m.preampClip };
    const float negativeScale = 1.0f / (1.0f - m.powerAsymmetry);
    const float stackGain = stackNormalisation;

    HeadState h { inputHighPass, clean1,  clean2, depthFilter, presenceFilter, outputLowCut, outputHighCut,
                  bright,        stack.network, {},   preGainSmoother, driveSmoother, levelSmoother, blendSmoother,
                  sagEnv };
    std::copy (std::begin (stack.sections), std::end (stack.sections), h.sections);
    StageSlot st[m.stageCount];
    std::copy (stages, stages + m.stageCount, st);

    for (int i = 0; i < count; ++i)
    {
        float a = (float) h.inputHighPass.process (samples[i]);
        // Fourth-order 180 Hz low-pass of the input for the clean blend.
        const float clean = (float) h.clean2.process ((float) h.clean1.process (a));
        const float g = h.preGain.step (v.preGain);

        a = P::run (st, h, a, g, stackGain, clip, std::make_index_sequence<(size_t) m.stageCount> {});

        float p = (float) h.presence.process ((float) h.depth.process (a));
        p *= h.drive.step (v.drive);

        // Power amp with supply sag: the positive half saturates toward M,
        // the negative half toward (1 - powerAsymmetry) M.
        const float sag = 1.0f - v.sagDepth * clamp01 (h.sagEnv) * 0.45f;
        const float j = p / sag;
        const float n = j >= 0.0f ? 1.0f : negativeScale;
        const float o = n * j;
        const float r = o / (std::sqrt (o * o + 1.0f) * n) * sag;
        followEnvelope (h.sagEnv, std::fabs (r), sagAttack, sagRelease);

        const float out = (float) h.highCut.process ((float) h.lowCut.process (r));
        samples[i] = out * h.level.step (v.level) + h.blend.step (v.blend) * clean;
    }

    inputHighPass = h.inputHighPass;
    clean1 = h.clean1;
    clean2 = h.clean2;
    depthFilter = h.depth;
    presenceFilter = h.presence;
    outputLowCut = h.lowCut;
    outputHighCut = h.highCut;
    bright = h.bright;
    stack.network = h.network;
    std::copy (std::begin (h.sections), std::end (h.sections), stack.sections);
    preGainSmoother = h.preGain;
    driveSmoother = h.drive;
    levelSmoother = h.level;
    blendSmoother = h.blend;
    sagEnv = h.sagEnv;
    std::copy (st, st + m.stageCount, stages);
}

AmpHead::Kernel AmpHead::kernelFor (int modelIndex) noexcept
{
    static constexpr Kernel kernels[numAmpModels] = { &AmpHead::run<0>, &AmpHead::run<1>, &AmpHead::run<2>,
                                                      &AmpHead::run<3>, &AmpHead::run<4>, &AmpHead::run<5>,
                                                      &AmpHead::run<6>, &AmpHead::run<7> };
    return kernels[modelIndex];
}

} // namespace vrig
