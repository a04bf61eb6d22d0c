/*
 * Adds filtered, repeating echoes to a stereo block in place, using one delay ring per side.
 * update stores the settings and redesigns the filters. process then fixes the delay target and
 * feedback for the block and picks the run for the mode. Each run works in chunks: read both
 * rings, filter, form the feedback, write the rings, mix into the buffers. prepare must come
 * first, as it sizes the rings.
 */
#include "effects/DelayStage.h"

#include "effects/SineTurns.h"
#include "effects/SyncDivisions.h"
#include "engine/FastMath.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
inline float echoFilter (Biquad& hp, Biquad& lp, float x) noexcept
{
    // The inner cast rounds the high-pass result to single precision before the low-pass; dropping
    // it would alter the output bits.
    return (float) lp.process ((double) (float) hp.process ((double) x));
}

// The polynomial tanh, which vectorises with the loop around it.
inline float tapeSaturate (float e) noexcept { return fastTanh (1.3f * e) / 1.3f; }
} // namespace

const char* delayModeName (int index) noexcept
{
    static const char* const names[DelayStage::numModes] = { "Digital", "Tape", "Ping-Pong", "Slapback" };
    return names[std::clamp (index, 0, DelayStage::numModes - 1)];
}

void DelayStage::prepare (double fs)
{
    sampleRate = fs;
    // 2.6 s covers the longest read: 2.5 s plus 1.35 ms of tape movement, stretched by 2 % on the
    // right, is about 2.551 s.
    for (auto& line : lines)
        line.allocate (20 + (int) (2.6 * fs));
    glideCoef = (float) smoothingCoefficient (0.06, fs);
    output.prepare (fs, 0.005, 0.3);
    wowIncrement = 0.55 / fs;
    drift.rate = (float) (6.0 / fs);
    // No cutoff from zero up lies within 0.5 Hz of -1, so this forces both designs to be redone
    // for the new sample rate.
    designedHighPass = designedLowPass = -1.0f;
    designFilters();
    reset();
}

void DelayStage::update (const EngineSettings& s) noexcept
{
    mode = std::clamp ((int) s.dlyMode, (int) digital, (int) slapback);
    timeMs = s.dlyTime;
    sync = s.dlySync;
    feedback = s.dlyFeedback;
    highPassHz = s.dlyHp;
    lowPassHz = s.dlyLp;
    duck = s.dlyDuck;
    width = s.dlyWidth;
    mix = s.dlyMix;
    tempo = s.tempoBpm > 0.0 ? s.tempoBpm : 120.0;
    designFilters();
}

void DelayStage::designFilters() noexcept
{
    // Compared with the cutoff last designed, not last requested, so a slow sweep in tiny steps
    // still triggers a redesign once it has moved 0.5 Hz.
    if (std::fabs (highPassHz - designedHighPass) > 0.5f)
    {
        for (auto& f : highPass)
            designHighPass (f, sampleRate, highPassHz, butterworthQ);
        designedHighPass = highPassHz;
    }

    float cutoff = lowPassHz;
    // These caps only darken: in tape mode a 12000 Hz setting becomes 7000, while 4000 stays. The
    // mode must therefore be set before this runs.
    if (mode == tape)
        cutoff = std::min (cutoff, 7000.0f);
    else if (mode == slapback)
        cutoff = std::min (cutoff, 5000.0f);
    if (std::fabs (cutoff - designedLowPass) > 0.5f)
    {
        for (auto& f : lowPass)
            designLowPass (f, sampleRate, cutoff, butterworthQ);
        designedLowPass = cutoff;
    }
}

float DelayStage::delayTimeMs() const noexcept
{
    // One beat at 120 BPM gives 60000 / 120 = 500 ms. Eight beats would give 4000 ms, which the
    // clamp holds to 2500.
    const double t = sync < 1 ? (double) timeMs : syncDivision (sync).beats * 60000.0 / tempo;
    return std::clamp ((float) t, 1.0f, longestMs);
}

float DelayStage::targetSamples() const noexcept { return (float) ((double) delayTimeMs() * 0.001 * sampleRate); }

void DelayStage::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lines[c].clear();
        highPass[c].reset();
        lowPass[c].reset();
    }
    output.reset();
    // Starts the glide at its target, so the first echoes after a reset do not sweep in pitch.
    smoothedDelay = targetSamples();
}

void DelayStage::process (float* left, float* right, int count) noexcept
{
    // Held below one so the repeats die away. Slapback scales it further: a setting of 0.5 becomes
    // 0.15.
    const float f = std::clamp (feedback, 0.0f, 0.95f) * (mode == slapback ? 0.3f : 1.0f);
    const Block b { targetSamples(), f, clamp01 (width) };
    output.setAmounts (width, mix, duck);

    switch (mode)
    {
        case tape: run<tape> (left, right, count, b); break;
        case pingPong: run<pingPong> (left, right, count, b); break;
        case slapback: run<slapback> (left, right, count, b); break;
        default: run<digital> (left, right, count, b); break;
    }

    for (auto* filter : { &highPass[0], &highPass[1], &lowPass[0], &lowPass[1] })
        flushTiny (*filter);
    output.flushEnvelope();
}

template <int mode>
void DelayStage::run (float* left, float* right, int count, const Block& b) noexcept
{
    const float fs = (float) sampleRate;
    // The right line runs up to 2 % longer with width to decorrelate the sides.
    const float rightStretch = mode == pingPong ? 1.0f : 1.0f + 0.02f * b.width;
    // Tape movement can shorten the delay by this much at most.
    const float tapeReach = mode == tape ? 0.00135f * fs : 0.0f;
    DelayRing& lineL = lines[0];
    DelayRing& lineR = lines[1];
    const float longest = (float) (lineL.size() - 4);

    float delayL[chunk], delayR[chunk], echoL[chunk], echoR[chunk], feedL[chunk], feedR[chunk];
    for (int start = 0; start < count;)
    {
        // The glide moves monotonically towards its target, so no read in a
        // chunk this long reaches a sample written inside it (one sample
        // spare for rounding): the whole chunk is read before any is written.
        const float shortest = std::min (smoothedDelay, b.target) - tapeReach;
        // At 48 kHz a steady 1 ms delay is 48 samples, giving chunks of 47. In tape mode the reach
        // of 64.8 samples exceeds that delay, so the loop advances one sample at a time.
        const int m = std::min ({ chunk, count - start, std::max (1, (int) std::min (shortest, longest) - 1) });
        const float* xL = left + start;
        const float* xR = right + start;

        float movement[chunk];
        if constexpr (mode == tape)
        {
            // 1.2 ms of 0.55 Hz wow plus 0.15 ms of drift that changes six times a second.
            float wander[chunk], phase[chunk];
            drift.fill (wander, m);
            for (int i = 0; i < m; ++i)
            {
                phase[i] = (float) wowPhase;
                wowPhase += wowIncrement;
                if (wowPhase >= 1.0)
                    wowPhase -= 1.0;
            }
            for (int i = 0; i < m; ++i)
                movement[i] = 0.0012f * fs * sinTurns (phase[i]) + 0.00015f * fs * wander[i];
        }

        for (int i = 0; i < m; ++i)
        {
            // The tape movement is added to the copy d, never to smoothedDelay, so the wobble does
            // not build up in the glide.
            smoothedDelay = (smoothedDelay - b.target) * glideCoef + b.target;
            float d = smoothedDelay;
            if constexpr (mode == tape)
                d += movement[i];
            delayL[i] = d;
            delayR[i] = d * rightStretch;
        }

        cubicReadSpan (lineL.data.data(), lineL.mask, lineL.write, delayL, longest, echoL, m);
        cubicReadSpan (lineR.data.data(), lineR.mask, lineR.write, delayR, longest, echoR, m);
        for (int i = 0; i < m; ++i)
        {
            echoL[i] = flushTiny (echoFilter (highPass[0], lowPass[0], echoL[i]));
            echoR[i] = flushTiny (echoFilter (highPass[1], lowPass[1], echoR[i]));
        }

        if constexpr (mode == pingPong)
        {
            // The input enters the left line only; each echo crosses sides.
            for (int i = 0; i < m; ++i)
            {
                // With a feedback of 0.5, an impulse is heard left at 1, right at 0.5, then left
                // at 0.25, because the right line is fed only from the left echo.
                feedL[i] = flushTiny (0.5f * (xL[i] + xR[i]) + b.feedback * echoR[i]);
                feedR[i] = flushTiny (b.feedback * echoL[i]);
            }
        }
        else
        {
            if constexpr (mode == tape)
                for (int i = 0; i < m; ++i)
                {
                    // Saturated before both the feedback and the mix, so each repeat is shaped
                    // again on every pass.
                    echoL[i] = tapeSaturate (echoL[i]);
                    echoR[i] = tapeSaturate (echoR[i]);
                }
            for (int i = 0; i < m; ++i)
            {
                feedL[i] = flushTiny (xL[i] + b.feedback * echoL[i]);
                feedR[i] = flushTiny (xR[i] + b.feedback * echoR[i]);
            }
        }
        lineL.pushSpan (feedL, m);
        lineR.pushSpan (feedR, m);

        // Must follow the feedback loops: xL and xR point into the buffers that this overwrites.
        output.addSpan (left + start, right + start, echoL, echoR, m);
        start += m;
    }
}

} // namespace vrig
