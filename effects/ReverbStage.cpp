/*
 * Builds the reverb's wet signal block by block and hands it to the ducked mix. Settings are only
 * stored in update; tune turns them into delays and gains, run by prepare and then by process when
 * a flag asks for it. process cuts each block into passes of at most chunkLimit samples and runs
 * runInput, runNetwork and runOutput in that order. The three share member buffers: early
 * reflections, diffused input and LFO offsets go forward from the first, line outputs from the
 * second. prepare has to come first, since it allocates the rings.
 */
#include "effects/ReverbStage.h"

#include "effects/SineTurns.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// An earlyLevel of zero, as in the first row, makes process take the runInput variant without
// reflections.
constexpr ReverbType reverbTypes[numReverbTypes] = {
    { "Plate", 0.6f, 0.75f, 0.0f, 0.7f, true },
    { "Room", 0.35f, 0.6f, 0.55f, 1.0f, false },
    { "Hall", 1.25f, 0.7f, 0.15f, 1.0f, false },
    { "Chamber", 0.75f, 0.65f, 0.35f, 1.0f, false },
};

// Delays at a size scale of 1. The largest scale is 1.25 * 1.5 = 1.875, which puts the last line
// at about 137 ms, inside the 250 ms its ring holds.
constexpr float lineMs[ReverbStage::numLines] = { 29.7f, 37.1f, 41.1f, 43.7f, 53.0f, 59.9f, 67.7f, 73.1f };
constexpr float diffuserMs[ReverbStage::numDiffusers] = { 4.7f, 3.6f, 12.7f, 9.3f };
constexpr float earlyMs[ReverbStage::numEarlyTaps] = { 7.0f, 11.0f, 17.0f, 23.0f, 31.0f, 41.0f };
// Lines 1 and 5 wander slowly to break up metallic ringing.
constexpr int modulatedLines[2] = { 1, 5 };
// Lines heard on the left take the input with a plus, those heard on the right with a minus.
constexpr float inputSign[ReverbStage::numLines] = { 0.4f, -0.4f, 0.4f, -0.4f, 0.4f, -0.4f, 0.4f, -0.4f };

// The four extra samples match the size() - 4 limit on reads, leaving room for the cubic's
// neighbours.
inline int ringSamples (double seconds, double fs) noexcept { return 4 + (int) (seconds * fs); }

} // namespace

const ReverbType& reverbType (int index) noexcept { return reverbTypes[std::clamp (index, 0, numReverbTypes - 1)]; }

void ReverbStage::prepare (double fs)
{
    sampleRate = fs;
    predelay.allocate (ringSamples (0.35, fs));
    for (auto& d : diffusers)
        d.allocate (ringSamples (0.05, fs));
    for (auto& line : lines)
        line.allocate (ringSamples (0.25, fs));

    // In turns per sample, so the two LFOs run at 0.31 and 0.47 Hz at any sample rate.
    lfoIncrement[0] = 0.31 / fs;
    lfoIncrement[1] = 0.47 / fs;
    output.prepare (fs, 0.008, 0.4);
    // 0.8 ms of wander, 38.4 samples at 48 kHz. Set before tune, which subtracts it when it limits
    // the chunk; the lines must be allocated by then too, as tune reads their size.
    modDepth = (float) (0.0008 * fs);
    tune();
    reset();
}

// Predelay, duck, width and mix stay out of the comparison because process reads them afresh on
// every block.
void ReverbStage::update (const EngineSettings& s) noexcept
{
    type = s.revType;
    decay = s.revDecay;
    predelayMs = s.revPredelay;
    size = s.revSize;
    damp = s.revDamp;
    lowCut = s.revLowCut;
    duck = s.revDuck;
    width = s.revWidth;
    mix = s.revMix;

    // Exact comparison: any movement retunes, and a NaN always counts as one.
    if (type != tunedKey.type || decay != tunedKey.decay || size != tunedKey.size || damp != tunedKey.damp
        || lowCut != tunedKey.lowCut)
        retune = true;
}

void ReverbStage::tune() noexcept
{
    const double fs = sampleRate;
    const ReverbType& t = reverbType (type);
    const float s = t.sizeScale * (clamp01 (size) + 0.5f);

    // The floor keeps the division below finite; with a NaN, std::max returns its first argument,
    // 0.1.
    const float decaySeconds = std::max (0.1f, decay);
    for (int k = 0; k < numLines; ++k)
    {
        tuned.lengths[k] = std::max (8.0f, (float) ((double) s * lineMs[k] * 0.001 * fs));
        // Every line loses 60 dB over the decay time.
        tuned.gains[k] = (float) std::pow (10.0, -3.0 * tuned.lengths[k] / (fs * decaySeconds));
    }

    const float diffuserScale = t.fixedDiffusers ? 1.0f : 0.8f * s + 0.3f;
    for (int k = 0; k < numDiffusers; ++k)
        tuned.diffuserDelays[k] = std::max (4, (int) ((double) diffuserScale * diffuserMs[k] * 0.001 * fs));

    // The floor keeps small rooms' reflections apart: at s = 0.35 the first tap uses 0.4 and lands
    // at 2.8 ms, 134 samples at 48 kHz.
    const float earlyScale = std::max (s, 0.4f);
    for (int k = 0; k < numEarlyTaps; ++k)
        tuned.earlyTaps[k] = std::max (2, (int) ((double) earlyScale * earlyMs[k] * 0.001 * fs));

    tuned.diffusion = t.diffusion;
    tuned.earlyLevel = t.earlyLevel;
    // Ranges from 0.05 to 0.75 before the type's scale, which is at most 1, so the damping
    // recursion's coefficient stays below 1.
    tuned.damping = (0.7f * clamp01 (damp) + 0.05f) * t.dampingScale;

    for (auto& f : highPass)
        designHighPass (f, fs, std::max (20.0f, lowCut), butterworthQ);

    // Fixed read positions, and the longest chunk no line's read can outrun.
    const float longest = (float) (lines[0].size() - 4);
    int limit = chunk;
    for (int k = 0; k < numLines; ++k)
    {
        const bool modulated = k == modulatedLines[0] || k == modulatedLines[1];
        // A modulated line keeps one sample spare for the rounding of its wander.
        const float shortest = std::clamp (tuned.lengths[k] - (modulated ? modDepth + 1.0f : 0.0f), 1.0f, longest);
        limit = std::min (limit, (int) shortest);
        const float d = std::clamp (tuned.lengths[k], 1.0f, longest);
        fixedDelay[k] = (uint32_t) d;
        fixedFraction[k] = d - (float) fixedDelay[k];
    }
    // process advances by this amount, so zero would loop forever.
    chunkLimit = std::max (limit, 1);

    // Keeps the raw settings, as update compares raw values; clamped ones would retune forever on
    // an out-of-range setting.
    tunedKey = { type, decay, size, damp, lowCut };
    retune = false;
    ++tunings;
}

// Clears the audio state only. The tuning and the LFO phases carry on, and the per-chunk buffers
// are rewritten before they are read.
void ReverbStage::reset() noexcept
{
    predelay.clear();
    for (auto& d : diffusers)
        d.clear();
    for (auto& line : lines)
        line.clear();
    std::fill (std::begin (damped), std::end (damped), 0.0f);
    for (auto& f : highPass)
        f.reset();
    output.reset();
}

void ReverbStage::process (float* left, float* right, int count) noexcept
{
    // Must precede the loop, because tuning can change chunkLimit.
    if (retune)
        tune();
    output.setAmounts (width, mix, duck);

    for (int start = 0; start < count; start += chunkLimit)
    {
        const int m = std::min (chunkLimit, count - start);
        if (tuned.earlyLevel > 0.0f)
            runInput<true> (left + start, right + start, m);
        else
            runInput<false> (left + start, right + start, m);
        runNetwork (m);
        runOutput (left + start, right + start, m);
    }

    for (auto& f : highPass)
        flushTiny (f);
    output.flushEnvelope();
}

namespace
{
// Reads a span of count samples at a fixed delay from a ring whose newest
// `count` samples were just pushed: out[i] is the value sample i would have
// read right after its own write.
void readSpan (const DelayRing& ring, float delay, float longest, float* out, int count) noexcept
{
    // Written as comparisons so that a NaN delay falls through to longest instead of reaching the
    // integer cast.
    const float d = delay < 1.0f ? 1.0f : (delay < longest ? delay : longest);
    const uint32_t n = (uint32_t) d;
    const float t = d - (float) n;
    float scratch[ReverbStage::chunk + 3];
    // span[i] to span[i + 3] are sample i's four neighbours, oldest first. The + 1 accounts for
    // sample i's own write, which runNetwork lacks because it reads before pushing.
    const float* span = ring.span (ring.write - (uint32_t) count + 1 - n - 3, count + 3, scratch);
    for (int i = 0; i < count; ++i)
        out[i] = cubicHermite (span[i + 3], span[i + 2], span[i + 1], span[i], t);
}
} // namespace

template <bool early>
void ReverbStage::runInput (const float* left, const float* right, int count) noexcept
{
    // The whole chunk enters the predelay first; its reads all reach back at
    // least one sample, and the ring is far longer than any tap plus a chunk.
    const float pre = std::max ((float) (predelayMs * 0.001 * sampleRate), 1.0f);
    // Keeps a further chunk free, since up to that many newer samples are already in the ring.
    const float longest = (float) (predelay.size() - 4 - chunk);
    float mono[chunk];
    for (int i = 0; i < count; ++i)
        mono[i] = 0.5f * (left[i] + right[i]);
    predelay.pushSpan (mono, count);
    readSpan (predelay, pre, longest, diffused, count);

    if constexpr (early)
    {
        const float er = 0.3f * tuned.earlyLevel;
        // Even taps go left and odd taps right, fading with time. For Room er is 0.165, so the
        // third tap reaches the left at about 0.125.
        constexpr float weightLeft[numEarlyTaps] = { 1.0f, 0.0f, 0.76f, 0.0f, 0.52f, 0.0f };
        constexpr float weightRight[numEarlyTaps] = { 0.0f, 0.88f, 0.0f, 0.64f, 0.0f, 0.4f };
        std::fill (earlyLeft, earlyLeft + count, 0.0f);
        std::fill (earlyRight, earlyRight + count, 0.0f);
        float tap[chunk];
        for (int k = 0; k < numEarlyTaps; ++k)
        {
            readSpan (predelay, (float) tuned.earlyTaps[k] + pre, longest, tap, count);
            float* sum = (k & 1) == 0 ? earlyLeft : earlyRight;
            const float w = (k & 1) == 0 ? weightLeft[k] : weightRight[k];
            for (int i = 0; i < count; ++i)
                sum[i] += w * tap[i];
        }
        for (int i = 0; i < count; ++i)
        {
            earlyLeft[i] *= er;
            earlyRight[i] *= er;
        }
    }
    else
    {
        // runOutput adds these buffers regardless, so reflections left from another type must be
        // wiped.
        std::fill (earlyLeft, earlyLeft + count, 0.0f);
        std::fill (earlyRight, earlyRight + count, 0.0f);
    }

    // Each all-pass runs over the whole chunk before the next: every one is
    // its own causal recursion, so the order of the loops changes nothing.
    const float g = tuned.diffusion;
    for (int k = 0; k < numDiffusers; ++k)
    {
        DelayRing& line = diffusers[k];
        const uint32_t delay = (uint32_t) tuned.diffuserDelays[k];
        // Goes sample by sample because a delay can be as short as 4, in which case later samples
        // read values pushed in this same chunk.
        for (int i = 0; i < count; ++i)
        {
            const float z = line.at (delay);
            const float v = flushTiny (diffused[i] + g * z);
            line.push (v);
            diffused[i] = z - g * v;
        }
    }

    // Phases accumulate in double in a loop of their own, leaving the sine loop free of the wrap
    // and its dependency between samples.
    float phase[2][chunk];
    double p0 = lfoPhase[0], p1 = lfoPhase[1];
    for (int i = 0; i < count; ++i)
    {
        phase[0][i] = (float) p0;
        phase[1][i] = (float) p1;
        p0 += lfoIncrement[0];
        p1 += lfoIncrement[1];
        p0 -= p0 >= 1.0 ? 1.0 : 0.0;
        p1 -= p1 >= 1.0 ? 1.0 : 0.0;
    }
    lfoPhase[0] = p0;
    lfoPhase[1] = p1;
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < count; ++i)
            lfo[l][i] = modDepth * sinTurns (phase[l][i]);
}

// One write index serves all lines because they have equal sizes and are always pushed by the same
// count.
void ReverbStage::runNetwork (int count) noexcept
{
    // Reads: every sample of the chunk lies at least a chunk in each line's past.
    const uint32_t write = lines[0].write;
    for (int k = 0; k < numLines; ++k)
    {
        float* out = lineOut[k];
        const DelayRing& line = lines[k];
        if (k == modulatedLines[0] || k == modulatedLines[1])
        {
            const float* mod = lfo[k == modulatedLines[0] ? 0 : 1];
            float delays[chunk];
            for (int i = 0; i < count; ++i)
                delays[i] = tuned.lengths[k] + mod[i];
            cubicReadSpan (line.data.data(), line.mask, write, delays, (float) (line.size() - 4), out, count);
        }
        else
        {
            float scratch[chunk + 3];
            const float* span = line.span (write - fixedDelay[k] - 3, count + 3, scratch);
            const float t = fixedFraction[k];
            for (int i = 0; i < count; ++i)
                out[i] = cubicHermite (span[i + 3], span[i + 2], span[i + 1], span[i], t);
        }
    }

    // Damping: one recursion per line, the eight side by side.
    const float damping = tuned.damping;
    // With damping 0.4 a line keeps 0.6 of the new sample and 0.4 of its last output. lineOut then
    // holds the damped, attenuated signal that both the mix and runOutput use.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < numLines; ++k)
        {
            const float x = lineOut[k][i];
            damped[k] = x + damping * (damped[k] - x);
            lineOut[k][i] = damped[k] * tuned.gains[k];
        }
    for (auto& d : damped)
        d = flushTiny (d); // silent tails stay out of denormals

    // Hadamard mix across the lines, vectorised over time.
    for (int k = 0; k < numLines; ++k)
        std::copy (lineOut[k], lineOut[k] + count, mixed[k]);
    // Three rounds of sums and differences at spans 1, 2 and 4 give the 8 by 8 mix without
    // multiplications. It works in place on the copy, so lineOut survives for runOutput.
    for (int span = 1; span < numLines; span <<= 1)
        for (int a = 0; a < numLines; a += 2 * span)
            for (int k = a; k < a + span; ++k)
            {
                float* p = mixed[k];
                float* q = mixed[k + span];
                for (int i = 0; i < count; ++i)
                {
                    const float x = p[i], y = q[i];
                    p[i] = x + y;
                    q[i] = x - y;
                }
            }

    for (int k = 0; k < numLines; ++k)
    {
        float* feed = mixed[k];
        const float sign = inputSign[k];
        // 0.35355338 is 1 / sqrt (8), which undoes the gain of the three rounds. The mix then
        // preserves energy and the decay is set by the line gains and damping.
        for (int i = 0; i < count; ++i)
            feed[i] = flushTiny (feed[i] * 0.35355338f + sign * diffused[i]);
        lines[k].pushSpan (feed, count);
    }
}

void ReverbStage::runOutput (float* left, float* right, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float sumL = 0.6f * (lineOut[0][i] + lineOut[2][i] + lineOut[4][i] + lineOut[6][i]) + earlyLeft[i];
        const float sumR = 0.6f * (lineOut[1][i] + lineOut[3][i] + lineOut[5][i] + lineOut[7][i]) + earlyRight[i];
        const float yL = flushTiny ((float) highPass[0].process ((double) sumL));
        const float yR = flushTiny ((float) highPass[1].process ((double) sumR));
        // left and right still hold the dry input here, as the earlier passes only read them.
        output.add (left[i], right[i], yL, yR);
    }
}

} // namespace vrig
