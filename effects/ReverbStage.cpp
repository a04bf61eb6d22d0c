#include "effects/ReverbStage.h"

#include "effects/SineTurns.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr ReverbType reverbTypes[] = {
    { "Plate", 0.6f, 0.75f, 0.0f, 0.7f, true },
    { "Room", 0.35f, 0.6f, 0.55f, 1.0f, false },
    { "Hall", 1.25f, 0.7f, 0.15f, 1.0f, false },
    { "Chamber", 0.75f, 0.65f, 0.35f, 1.0f, false },
};

constexpr float lineMs[ReverbStage::numLines] = { 29.7f, 37.1f, 41.1f, 43.7f, 53.0f, 59.9f, 67.7f, 73.1f };
constexpr float diffuserMs[ReverbStage::numDiffusers] = { 4.7f, 3.6f, 12.7f, 9.3f };
constexpr float earlyMs[ReverbStage::numEarlyTaps] = { 7.0f, 11.0f, 17.0f, 23.0f, 31.0f, 41.0f };
// Lines 1 and 5 wander slowly to break up metallic ringing.
constexpr float modulatedByLfo1[ReverbStage::numLines] = { 0, 1, 0, 0, 0, 0, 0, 0 };
constexpr float modulatedByLfo2[ReverbStage::numLines] = { 0, 0, 0, 0, 0, 1, 0, 0 };
constexpr float inputSign[ReverbStage::numLines] = { 0.4f, -0.4f, 0.4f, -0.4f, 0.4f, -0.4f, 0.4f, -0.4f };

inline int ringSamples (double seconds, double fs) noexcept { return 4 + (int) (seconds * fs); }

// A NaN setting reads as 0 rather than poisoning the network.
inline float clamp01 (float v) noexcept { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

inline void hadamard8 (float* x) noexcept
{
    for (int span = 1; span < ReverbStage::numLines; span <<= 1)
        for (int i = 0; i < ReverbStage::numLines; i += 2 * span)
            for (int j = i; j < i + span; ++j)
            {
                const float a = x[j], b = x[j + span];
                x[j] = a + b;
                x[j + span] = a - b;
            }
}
} // namespace

const ReverbType& reverbType (int index) noexcept { return reverbTypes[std::clamp (index, 0, 3)]; }

void ReverbStage::prepare (double fs)
{
    sampleRate = fs;
    predelay.allocate (ringSamples (0.35, fs));
    for (auto& d : diffusers)
        d.allocate (ringSamples (0.05, fs));
    const uint32_t lineLength = ringSizeFor (ringSamples (0.25, fs));
    network.assign ((size_t) lineLength * numLines, 0.0f);
    networkMask = lineLength - 1;

    lfoIncrement[0] = 0.31 / fs;
    lfoIncrement[1] = 0.47 / fs;
    duckAttack = (float) smoothingCoefficient (0.008, fs);
    duckRelease = (float) smoothingCoefficient (0.4, fs);
    modDepth = (float) (0.0008 * fs);
    tune();
    reset();
}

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

    const float decaySeconds = std::max (0.1f, decay);
    for (int k = 0; k < numLines; ++k)
    {
        tuned.lengths[k] = std::max (8.0f, s * lineMs[k] * 0.001f * (float) fs);
        // Every line loses 60 dB over the decay time.
        tuned.gains[k] = (float) std::pow (10.0, -3.0 * tuned.lengths[k] / (fs * decaySeconds));
    }

    const float diffuserScale = t.fixedDiffusers ? 1.0f : 0.8f * s + 0.3f;
    for (int k = 0; k < numDiffusers; ++k)
        tuned.diffuserDelays[k] = std::max (4, (int) (diffuserScale * diffuserMs[k] * 0.001f * (float) fs));

    const float earlyScale = std::max (s, 0.4f);
    for (int k = 0; k < numEarlyTaps; ++k)
        tuned.earlyTaps[k] = std::max (2, (int) (earlyScale * earlyMs[k] * 0.001f * (float) fs));

    tuned.diffusion = t.diffusion;
    tuned.earlyLevel = t.earlyLevel;
    tuned.damping = (0.7f * clamp01 (damp) + 0.05f) * t.dampingScale;

    for (auto& f : highPass)
        designHighPass (f, fs, std::max (20.0f, lowCut), 0.70710678);

    tunedKey = { type, decay, size, damp, lowCut };
    retune = false;
    ++tunings;
}

void ReverbStage::reset() noexcept
{
    predelay.clear();
    for (auto& d : diffusers)
        d.clear();
    std::fill (network.begin(), network.end(), 0.0f);
    networkWrite = 0;
    std::fill (std::begin (damped), std::end (damped), 0.0f);
    for (auto& f : highPass)
        f.reset();
    duckEnvelope = 0.0f;
}

void ReverbStage::process (float* left, float* right, int count) noexcept
{
    if (retune)
        tune();

    if (tuned.earlyLevel > 0.0f)
        run<true> (left, right, count);
    else
        run<false> (left, right, count);

    // Tails decay for ever in silence; keep the states out of denormals.
    for (auto& d : damped)
        d = flushTiny (d);
    for (auto& f : highPass)
        if (std::fabs (f.z1) < 1.0e-15 && std::fabs (f.z2) < 1.0e-15)
            f.reset();
    duckEnvelope = flushTiny (duckEnvelope);
}

template <bool early>
void ReverbStage::run (float* left, float* right, int count) noexcept
{
    const float wetMix = clamp01 (mix);
    const float w = clamp01 (width);
    const float duckAmount = 12.0f * duck;
    const float pre = std::max (predelayMs * 0.001f * (float) sampleRate, 1.0f);
    const float g = tuned.diffusion;
    const float er = 0.3f * tuned.earlyLevel;
    const float damping = tuned.damping;
    const float longest = (float) (networkMask + 1 - 4);

    float earlyDelay[numEarlyTaps];
    for (int k = 0; k < numEarlyTaps; ++k)
        earlyDelay[k] = (float) tuned.earlyTaps[k] + pre;

    float* const lines = network.data();
    const uint32_t mask = networkMask;

    for (int i = 0; i < count; ++i)
    {
        const float xL = left[i], xR = right[i];
        const float m = 0.5f * (xL + xR);

        predelay.push (m);
        float u = predelay.read (pre);

        float erL = 0.0f, erR = 0.0f;
        if constexpr (early)
        {
            float t[numEarlyTaps];
            for (int k = 0; k < numEarlyTaps; ++k)
                t[k] = predelay.read (earlyDelay[k]);
            erL = er * (t[0] + 0.76f * t[2] + 0.52f * t[4]);
            erR = er * (0.88f * t[1] + 0.64f * t[3] + 0.4f * t[5]);
        }

        for (int k = 0; k < numDiffusers; ++k)
        {
            const float z = diffusers[k].at ((uint32_t) tuned.diffuserDelays[k]);
            const float v = flushTiny (u + g * z);
            diffusers[k].push (v);
            u = z - g * v;
        }

        const float mod1 = modDepth * sinTurns ((float) lfoPhase[0]);
        const float mod2 = modDepth * sinTurns ((float) lfoPhase[1]);
        for (int l = 0; l < 2; ++l)
        {
            lfoPhase[l] += lfoIncrement[l];
            if (lfoPhase[l] >= 1.0)
                lfoPhase[l] -= 1.0;
        }

        // Per-line work, laid out across the eight lines.
        uint32_t base[numLines];
        float frac[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            float d = tuned.lengths[k] + mod1 * modulatedByLfo1[k] + mod2 * modulatedByLfo2[k];
            d = d < 1.0f ? 1.0f : (d < longest ? d : longest);
            const uint32_t n = (uint32_t) d;
            frac[k] = d - (float) n;
            base[k] = networkWrite - n;
        }
        float y0[numLines], y1[numLines], y2[numLines], y3[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            y0[k] = lines[((base[k]) & mask) * numLines + (uint32_t) k];
            y1[k] = lines[((base[k] - 1) & mask) * numLines + (uint32_t) k];
            y2[k] = lines[((base[k] - 2) & mask) * numLines + (uint32_t) k];
            y3[k] = lines[((base[k] - 3) & mask) * numLines + (uint32_t) k];
        }
        float o[numLines], h[numLines];
        for (int k = 0; k < numLines; ++k)
        {
            const float x = cubicHermite (y0[k], y1[k], y2[k], y3[k], frac[k]);
            damped[k] = x + damping * (damped[k] - x);
            o[k] = damped[k] * tuned.gains[k];
            h[k] = o[k];
        }
        hadamard8 (h);
        float* const slot = lines + (size_t) networkWrite * numLines;
        for (int k = 0; k < numLines; ++k)
            slot[k] = flushTiny (h[k] * 0.35355338f + inputSign[k] * u);
        networkWrite = (networkWrite + 1) & mask;

        const float yL = (float) highPass[0].process ((double) (0.6f * (o[0] + o[2] + o[4] + o[6]) + erL));
        const float yR = (float) highPass[1].process ((double) (0.6f * (o[1] + o[3] + o[5] + o[7]) + erR));

        followEnvelope (duckEnvelope, std::fabs (m), duckAttack, duckRelease);

        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * w;
        const float gain = wetMix / (1.0f + duckAmount * duckEnvelope);
        left[i] = xL + (mid + side) * gain;
        right[i] = xR + (mid - side) * gain;
    }
}

} // namespace vrig
