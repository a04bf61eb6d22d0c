#include "engine/AmpHead.h"

#include "engine/BiquadPair.h"
#include "engine/Denormals.h"
#include "engine/PreampLanes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace vrig
{
namespace
{
// Everything the per-sample loop updates, copied out of the head for the
// length of a block so that it lives in registers rather than behind the
// sample pointer.
struct HeadState
{
    Biquad inputHighPass;
    BiquadPair clean, tone, output; // clean1 and 2, depth and presence, low and high cut
    OnePole bright;
    ThirdOrderSection network;
    Biquad sections[ToneStack::numSections];
    BiquadPair stackPairs[ToneStack::numSections / 2]; // the stack's leading sections, two by two
    PreampLanes groups[2];                             // the stages up to the tone stack, and those after it
    ParamSmoother preGain, drive, level, blend;
    float sagEnv;
};

// The soft clipper closing the preamp; drive u = preampClip.
struct Clipper
{
    float in, out; // 1 + u, 1 + u/2

    float operator() (float a) const noexcept { return softClip (in * a) / out; }
};

// The head's signal chain as a list of short segments. Each segment
// depends on the samples the previous one produced and on its own states
// only, so a segment at lag k can work on sample i - k while the first
// takes sample i: the loop carries many short independent chains at once
// instead of one long one, and every segment still sees its samples in
// order with unchanged arithmetic. A pair segment runs two biquads in one
// vector, the second a sample behind the first, so it spans two lags; a
// stage group runs up to four preamp stages the same way, each stage in
// two halves, and spans two lags per stage.
enum class Segment
{
    input,     // input high-pass, also the clean path's input
    clean,     // pair: the clean path's fourth-order low-pass
    stages,    // consecutive preamp stages, one per lane
    clip,      // the clipper closing the preamp
    stackPair, // pair: two tone stack sections
    stack,     // the tone stack's last section or its network, and its normalisation
    tone,      // pair: resonance and presence
    powerAmp,  // power-amp drive, saturator with supply sag
    output,    // pair: output band limits
    mix,       // level and clean blend
};

constexpr bool isPair (Segment kind)
{
    return kind == Segment::clean || kind == Segment::stackPair || kind == Segment::tone || kind == Segment::output;
}

struct Plan
{
    Segment kind[16] {};
    int stage[16] {};  // a stage group's first stage
    int stages[16] {}; // and its number of stages
    int group[16] {};
    int lag[16] {};
    int count = 0;
    int span = 0; // lags taken by all segments
};

constexpr int usedStackSections (const AmpModel& m)
{
    return m.stackType == ToneStack::passive ? 0
        : m.stackType == ToneStack::midSweep ? ToneStack::numSections
                                             : ToneStack::numThreeBandSections;
}

// The stack's sections run two by two in pairs, the odd one out alone.
constexpr int pairedStackSections (const AmpModel& m) { return usedStackSections (m) / 2 * 2; }

constexpr Plan planFor (const AmpModel& m)
{
    Plan p;
    int groups = 0;
    auto add = [&p, &groups] (Segment kind, int stage, int stages = 1) {
        p.kind[p.count] = kind;
        p.stage[p.count] = stage;
        p.stages[p.count] = stages;
        p.group[p.count] = kind == Segment::stages ? groups++ : 0;
        p.lag[p.count] = p.span;
        p.span += isPair (kind) ? 2 : kind == Segment::stages ? 2 * stages : 1;
        ++p.count;
    };
    add (Segment::input, 0);
    add (Segment::clean, 0);
    // The stages up to the tone stack form one group, the rest another.
    const int last = m.stageCount - 1;
    const int split = m.stackAfterStage;
    add (Segment::stages, 0, split + 1);
    // The clipper closes the preamp, ahead of the stack when the stack
    // follows the last stage.
    if (split == last && m.preampClip > 0.0f)
        add (Segment::clip, last);
    for (int pair = 0; pair < pairedStackSections (m) / 2; ++pair)
        add (Segment::stackPair, pair);
    add (Segment::stack, split);
    if (split < last)
    {
        add (Segment::stages, split + 1, last - split);
        if (m.preampClip > 0.0f)
            add (Segment::clip, last);
    }
    add (Segment::tone, 0);
    add (Segment::powerAmp, 0);
    add (Segment::output, 0);
    add (Segment::mix, 0);
    return p;
}

// Steady: every gain smoother has settled where a step returns its value
// unchanged, so the targets given are those values and no smoother moves.
template <int Model, bool Steady>
struct Chain
{
    static constexpr const AmpModel& m = ampModels[Model];
    static constexpr Plan plan = planFor (m);
    static constexpr int segments = plan.count;
    static constexpr int lag = plan.span - 1;

    HeadState& h;
    float* x;
    float* clean;
    const float preGainTarget, driveTarget, levelTarget, blendTarget, sagDepth;
    const float stackGain, negativeScale, sagAttack, sagRelease;
    const Clipper clip;

    float glide (ParamSmoother& smoother, float target) noexcept
    {
        if constexpr (Steady)
            return target;
        return smoother.step (target);
    }

    // A pair's two lanes, or one of them at the ends of a run.
    static float pairStep (BiquadPair& pair, bool first, bool second, float in) noexcept
    {
        if (first && second)
            return pair.step (in);
        if (first)
            pair.stepFirst (in);
        return second ? pair.stepSecond() : 0.0f;
    }

    // Sample i for a single segment; samples i and i - 1 for a pair, where
    // first and second say which of them exist.
    template <int K>
    void segment (int i, bool first = true, bool second = true) noexcept
    {
        constexpr Segment kind = plan.kind[K];
        [[maybe_unused]] constexpr int j = plan.stage[K];
        if constexpr (kind == Segment::input)
        {
            const float a = (float) h.inputHighPass.process (x[i]);
            clean[i] = a;
            x[i] = a;
        }
        else if constexpr (kind == Segment::clean)
        {
            // Fourth-order 180 Hz low-pass of the input for the clean blend.
            const float y = pairStep (h.clean, first, second, first ? clean[i] : 0.0f);
            if (second)
                clean[i - 1] = y;
        }
        else if constexpr (kind == Segment::stages)
        {
            runStages<K, true> (i, 0);
        }
        else if constexpr (kind == Segment::clip)
        {
            x[i] = clip (x[i]);
        }
        else if constexpr (kind == Segment::stack)
        {
            x[i] = stackOutput (x[i]) * stackGain;
        }
        else if constexpr (kind == Segment::stackPair || kind == Segment::tone || kind == Segment::output)
        {
            auto& pair = kind == Segment::stackPair ? h.stackPairs[j] : kind == Segment::tone ? h.tone : h.output;
            const float y = pairStep (pair, first, second, first ? x[i] : 0.0f);
            if (second)
                x[i - 1] = y;
        }
        else if constexpr (kind == Segment::powerAmp)
        {
            x[i] = powerAmp (x[i] * glide (h.drive, driveTarget));
        }
        else
        {
            x[i] = x[i] * glide (h.level, levelTarget) + glide (h.blend, blendTarget) * clean[i];
        }
    }

    // Lane l's front half takes sample i - 2l and its back half sample
    // i - 2l - 1: lane 0 the new sample, every other lane what the lane
    // before gave last step. The gain control and the bright filter sit in
    // front of the gain stage. The last lane's sample goes on. With
    // AllValid false only the halves whose sample lies in 0 .. n - 1 move,
    // at the two ends of a run.
    template <int K, bool AllValid>
    void runStages (int i, int n) noexcept
    {
        constexpr int first = plan.stage[K], count = plan.stages[K];
        constexpr int gainLane = m.gainStage - first;
        auto& g = h.groups[plan.group[K]];
        auto exists = [n] (int s) { return AllValid || (s >= 0 && s < n); };
        PreampLanes::Mask front {}, back {};
        for (int l = 0; l < count; ++l)
        {
            front[l] = exists (i - 2 * l) ? -1 : 0;
            back[l] = exists (i - 2 * l - 1) ? -1 : 0;
        }

        const float sample = exists (i) ? x[i] : 0.0f;
        PreampLanes::Lanes in = { sample, 0.0f, 0.0f, 0.0f };
        if constexpr (count > 1) // a lone stage needs no shift
            in = PreampLanes::Lanes { sample, g.out[0], g.out[1], g.out[2] };
        if constexpr (gainLane >= 0 && gainLane < count)
            if (front[gainLane])
                in[gainLane] = h.bright.process (glide (h.preGain, preGainTarget) * in[gainLane]);

        g.template step<AllValid> (in, front, back);
        constexpr int lastSample = 2 * count - 1;
        if (back[count - 1])
            x[i - lastSample] = g.out[count - 1];
    }

    float stackOutput (float a) noexcept
    {
        if constexpr (m.stackType == ToneStack::passive)
            return (float) h.network.process (a);
        for (int i = pairedStackSections (m); i < usedStackSections (m); ++i)
            a = (float) h.sections[i].process (a);
        return a;
    }

    // Supply sag: the positive half saturates toward M, the negative half
    // toward (1 - powerAsymmetry) M.
    float powerAmp (float p) noexcept
    {
        const float sag = 1.0f - sagDepth * clamp01 (h.sagEnv) * 0.45f;
        const float r = sagSaturate (p, sag, negativeScale);
        followEnvelope (h.sagEnv, std::fabs (r), sagAttack, sagRelease);
        return r;
    }

    template <size_t... K>
    void skewed (int i, std::index_sequence<K...>) noexcept
    {
        (segment<(int) K> (i - plan.lag[K]), ...);
    }

    template <int K>
    void segmentChecked (int i, int n) noexcept
    {
        const int s = i - plan.lag[K];
        const bool first = s >= 0 && s < n;
        if constexpr (plan.kind[K] == Segment::stages)
        {
            if (s >= 0 && s - (2 * plan.stages[K] - 1) < n)
                runStages<K, false> (s, n);
        }
        else if constexpr (isPair (plan.kind[K]))
        {
            const bool second = s - 1 >= 0 && s - 1 < n;
            if (first || second)
                segment<K> (s, first, second);
        }
        else if (first)
        {
            segment<K> (s);
        }
    }

    template <size_t... K>
    void skewedChecked (int i, int n, std::index_sequence<K...>) noexcept
    {
        (segmentChecked<(int) K> (i, n), ...);
    }

    void run (int n) noexcept
    {
        constexpr auto all = std::make_index_sequence<(size_t) segments> {};
        int i = 0;
        for (; i < lag; ++i) // filling
            skewedChecked (i, n, all);
        for (; i < n; ++i)
            skewed (i, all);
        for (; i < n + lag; ++i) // draining
            skewedChecked (i, n, all);
    }
};

static_assert (
    [] {
        for (const auto& m : ampModels)
            if (m.gainStage >= m.stageCount || m.stackAfterStage >= m.stageCount || m.stageCount < 2
                || m.stageCount > 4)
                return false;
        return true;
    }(),
    "every model must reach its gain stage and its tone stack");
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
    controls = { s.ampModel, s.ampGain,   s.ampBass, s.ampMid,   s.ampTreble,  s.ampPresence, s.ampDepth,  s.ampMaster,
                 s.ampLevel, s.ampBright, s.ampSag,  s.ampBlend, s.ampMidFreq, s.ampUltraLo,  s.ampUltraHi };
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
    const AmpModel& info = ampModelInfo (controls.model);
    row = info;
    builtModel = controls.model;
    kernel = kernelFor ((int) (&info - ampModels));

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
    designLowPass (clean1, sampleRate, 180.0, butterworthQ);
    designLowPass (clean2, sampleRate, 180.0, butterworthQ);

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
    constexpr const AmpModel& m = ampModels[Model];
    HeadState h {
        inputHighPass, {},    {}, {}, bright, stack.network, {}, {}, {}, preGainSmoother, driveSmoother, levelSmoother,
        blendSmoother, sagEnv
    };
    h.clean.load (clean1, clean2);
    h.tone.load (depthFilter, presenceFilter);
    h.output.load (outputLowCut, outputHighCut);
    std::copy (std::begin (stack.sections), std::end (stack.sections), h.sections);
    for (int p = 0; p < pairedStackSections (m) / 2; ++p)
        h.stackPairs[p].load (stack.sections[2 * p], stack.sections[2 * p + 1]);
    // Stages 0 .. stackAfterStage in the first group's lanes, the rest in the second's.
    constexpr int firstGroup = m.stackAfterStage + 1;
    loadLanes (h.groups[0], stages, firstGroup);
    loadLanes (h.groups[1], stages + firstGroup, m.stageCount - firstGroup);

    const bool steady = h.preGain.settled (v.preGain) && h.drive.settled (v.drive) && h.level.settled (v.level)
        && h.blend.settled (v.blend);
    for (int start = 0; start < count; start += maxChunk)
    {
        const int n = std::min (maxChunk, count - start);
        const float negativeScale = 1.0f / (1.0f - m.powerAsymmetry);
        const Clipper clip { 1.0f + m.preampClip, 1.0f + 0.5f * m.preampClip };
        if (steady)
            Chain<Model, true> { h,         samples + start, cleanBuffer, h.preGain.v,        h.drive.v,
                                 h.level.v, h.blend.v,       v.sagDepth,  stackNormalisation, negativeScale,
                                 sagAttack, sagRelease,      clip }
                .run (n);
        else
            Chain<Model, false> { h,         samples + start, cleanBuffer, v.preGain,          v.drive,
                                  v.level,   v.blend,         v.sagDepth,  stackNormalisation, negativeScale,
                                  sagAttack, sagRelease,      clip }
                .run (n);
    }

    inputHighPass = h.inputHighPass;
    h.clean.store (clean1, clean2);
    h.tone.store (depthFilter, presenceFilter);
    h.output.store (outputLowCut, outputHighCut);
    bright = h.bright;
    stack.network = h.network;
    std::copy (std::begin (h.sections), std::end (h.sections), stack.sections);
    for (int p = 0; p < pairedStackSections (m) / 2; ++p)
        h.stackPairs[p].store (stack.sections[2 * p], stack.sections[2 * p + 1]);
    preGainSmoother = h.preGain;
    driveSmoother = h.drive;
    levelSmoother = h.level;
    blendSmoother = h.blend;
    sagEnv = h.sagEnv;
    storeLanes (h.groups[0], stages, firstGroup);
    storeLanes (h.groups[1], stages + firstGroup, m.stageCount - firstGroup);
    flushDenormalStates();
}

// Lanes past count stay all zero and are never read.
void AmpHead::loadLanes (PreampLanes& g, const StageSlot* s, int count) noexcept
{
    g = PreampLanes {};
    for (int l = 0; l < count; ++l)
    {
        g.cb0[l] = s[l].coupling.b0;
        g.cb1[l] = s[l].coupling.b1;
        g.ca1[l] = s[l].coupling.a1;
        g.cs[l] = s[l].coupling.s;
        g.sb0[l] = s[l].shelf.b0;
        g.sb1[l] = s[l].shelf.b1;
        g.sa1[l] = s[l].shelf.a1;
        g.ss[l] = s[l].shelf.s;
        g.lb0[l] = s[l].lowPass.b0;
        g.lb1[l] = s[l].lowPass.b1;
        g.la1[l] = s[l].lowPass.a1;
        g.ls[l] = s[l].lowPass.s;
        g.gain[l] = s[l].p.gain;
        g.bias[l] = s[l].p.bias;
        g.rest[l] = s[l].rest;
        g.env[l] = s[l].env;
        g.attack[l] = s[l].attack;
        g.release[l] = s[l].release;
    }
}

void AmpHead::storeLanes (const PreampLanes& g, StageSlot* s, int count) noexcept
{
    for (int l = 0; l < count; ++l)
    {
        s[l].coupling.s = g.cs[l];
        s[l].shelf.s = g.ss[l];
        s[l].lowPass.s = g.ls[l];
        s[l].env = g.env[l];
    }
}

// The processor flushes denormals to zero, where this changes nothing.
// Elsewhere (tests, tools) a decaying one-pole can get stuck on a denormal
// value for good; clearing such states once a block keeps tails fast.
void AmpHead::flushDenormalStates() noexcept
{
    for (auto& s : stages)
    {
        flushDenormal (s.coupling.s);
        flushDenormal (s.shelf.s);
        flushDenormal (s.lowPass.s);
        flushDenormal (s.env);
    }
    flushDenormal (bright.s);
    flushDenormal (sagEnv);
    for (auto* b : { &presenceFilter, &depthFilter, &outputLowCut, &outputHighCut, &clean1, &clean2, &inputHighPass })
        flushDenormal (*b);
    for (auto& b : stack.sections)
        flushDenormal (b);
    flushDenormal (stack.network.s1);
    flushDenormal (stack.network.s2);
    flushDenormal (stack.network.s3);
    for (auto* p : { &preGainSmoother, &driveSmoother, &levelSmoother, &blendSmoother })
        flushDenormal (p->v);
}

AmpHead::Kernel AmpHead::kernelFor (int modelIndex) noexcept
{
    static constexpr Kernel kernels[numAmpModels] = { &AmpHead::run<0>, &AmpHead::run<1>, &AmpHead::run<2>,
                                                      &AmpHead::run<3>, &AmpHead::run<4>, &AmpHead::run<5>,
                                                      &AmpHead::run<6>, &AmpHead::run<7> };
    return kernels[modelIndex];
}

} // namespace vrig
