/*
 * Runs a guitar signal through gate, pedals, amp or capture, equaliser, cabinet, stereo effects
 * and limiter, in place on the host's channels. The host's block is cut into pieces that fit the
 * buffers; each is folded to mono, gained, upsampled four times for the pedals and amp, brought
 * back down, and copied to left and right after the cabinet. The gate's gains are measured once on
 * the input and used twice, in the gate's slot and, delayed, after the amp. prepare sizes the
 * buffers and must precede process; update hands new settings to the stages, while the smoothers
 * glide to them during processing.
 */
#include "engine/ToneEngine.h"

#include "engine/SampleGuard.h"
#include "engine/VectorLanes.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// Stage kinds of the four orderable slots, as the chain order stores them.
enum SlotKind : int32_t
{
    gateSlot = 0,
    compressorSlot = 1,
    driveSlot = 2,
    boostSlot = 3,
    // Not a slot but the bound for valid kinds and for the length of the order array.
    numSlotKinds = 4
};

// The running peak of max (|a[i]|, |b[i]|) over n samples, four at a time:
// every lane compares exactly as the one-sample-at-a-time form does, and a
// peak of a set does not depend on the order of the set.
float runningPeak (float peak, const float* a, const float* b, int n) noexcept
{
    auto larger = [] (Float4 p, Float4 x) { return select (p < x, x, p); }; // std::max (p, x), lane by lane
    // Seeding the lanes with the incoming peak carries it from one sub-block to the next. A NaN
    // sample fails the comparison with the peak so far and leaves that unchanged.
    Float4 lanes = Float4 {} + peak;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const Float4 x = loadFloat4 (a + i), y = loadFloat4 (b + i);
        lanes = larger (lanes, larger (absolute (x), absolute (y))); // std::fabs
    }
    for (int l = 0; l < 4; ++l)
        peak = std::max (peak, (float) lanes[l]);
    for (; i < n; ++i)
        peak = std::max (peak, std::max (std::fabs (a[i]), std::fabs (b[i])));
    return peak;
}

// Four values that are in range and all different must be 0 to 3 in some order, so no final count
// is needed. {0, 1, 1, 3} fails at the third entry.
bool isPermutationOfFour (const int32_t* order) noexcept
{
    bool seen[numSlotKinds] = {};
    for (int i = 0; i < numSlotKinds; ++i)
    {
        // The range tests must come first: they keep a bad value from being used as an index into
        // seen.
        if (order[i] < 0 || order[i] >= numSlotKinds || seen[order[i]])
            return false;
        seen[order[i]] = true;
    }
    return true;
}
} // namespace

ToneEngine::ToneEngine (double fs, int maxBlock) : sampleRate (fs), blockSize (std::max (maxBlock, 32))
{
    prepare (fs, maxBlock);
}

void ToneEngine::prepare (double fs, int maxBlock)
{
    sampleRate = fs;
    // The floor of 32 also keeps the step of the loop in process above zero when maxBlock is 0 or
    // negative.
    blockSize = std::max (maxBlock, 32);

    // The gate measures the mono input at the host's rate; the compressor, drive, boost and amp
    // head work on the upsampled signal and so get four times that rate.
    gate.prepare (fs);
    compressor.prepare (4.0 * fs);
    drive.prepare (4.0 * fs);
    boost.prepare (4.0 * fs);

    std::fill (std::begin (trackingLine), std::end (trackingLine), 0.0f);
    trackingWrite = 0;
    trackingDelay = latencySamples;

    ampHead.prepare (4.0 * fs);
    capture.prepare (fs, blockSize);
    graphicEq.prepare (fs);
    cabinet.prepare (fs);
    modulation.prepare (fs);
    delay.prepare (fs);
    postEq.prepare (fs);
    doubler.prepare (fs);
    reverb.prepare (fs);

    limiter.prepare (fs);
    // One coefficient serves all four smoothers because each is stepped once per sample at the
    // host's rate.
    const float smoothing = (float) smoothingCoefficient (0.02, fs);
    for (auto* s : { &outGainSmoother, &widthSmoother, &inGainSmoother, &muteSmoother })
        s->c = smoothing;

    // These buffers hold one sub-block, which is why process never passes on more than blockSize
    // samples. assign may allocate, so that work is done here and not in process.
    for (auto* b : { &mono, &gateGains, &cabinetOut, &left, &right, &outputTapBuffer, &inputTapBuffer, &captureIn })
        b->assign ((size_t) blockSize, 0.0f);
    work.assign ((size_t) blockSize * 4, 0.0f);
    gateGains4x.assign ((size_t) blockSize * 4, 1.0f);
    std::fill (gateGains.begin(), gateGains.end(), 1.0f);

    // The settings go in before the reset, which reads them to place the smoothers.
    applySettingsToStages();
    reset();
}

// The smoothers are left alone here: their targets are worked out from settings in each sub-block,
// so gain, width and mute move gradually instead of jumping.
void ToneEngine::update (const EngineSettings& s) noexcept
{
    settings = s;
    applySettingsToStages();
}

void ToneEngine::applySettingsToStages() noexcept
{
    // A bad order, such as {2, 2, 0, 1}, would run one stage twice and leave another out. It is
    // replaced as a whole by 0, 1, 2, 3: gate, compressor, drive, boost.
    if (! isPermutationOfFour (settings.order))
        for (int i = 0; i < 4; ++i)
            settings.order[i] = i;

    gate.update (settings);
    compressor.update (settings);
    drive.update (settings);
    boost.update (settings);
    ampHead.update (settings);
    capture.update (settings);
    const float geqGains[GraphicEq::numBands] = { settings.geq1, settings.geq2, settings.geq3, settings.geq4,
                                                  settings.geq5 };
    graphicEq.update (geqGains);
    modulation.update (settings);
    delay.update (settings); // also takes tempoBpm
    postEq.update (settings);
    doubler.update (settings);
    reverb.update (settings);
    cabinet.update (settings);
}

void ToneEngine::reset() noexcept
{
    gate.reset();
    compressor.reset();
    drive.reset();
    boost.reset();
    ampHead.reset();
    oversampler.reset();
    capture.reset();
    captureDownsampler.reset();
    graphicEq.reset();
    modulation.reset();
    delay.reset();
    postEq.reset();
    doubler.reset();
    reverb.reset();

    // Zero gains mean that, with gate tracking on, the first trackingDelay samples after a reset
    // are silent, until the first measured gain comes out of the line.
    std::fill (std::begin (trackingLine), std::end (trackingLine), 0.0f);
    trackingWrite = 0;
    cabinet.reset();
    limiter.reset();

    // The smoothers start at the current settings, so playing does not begin with a fade from old
    // values.
    inGainSmoother.v = dbToGain (settings.inGain);
    outGainSmoother.v = dbToGain (settings.outGain);
    widthSmoother.v = settings.outWidth;
    muteSmoother.v = settings.outputMute ? 0.0f : 1.0f;
}

void ToneEngine::process (float* const* channels, int channelCount, int n) noexcept
{
    if (channelCount < 1)
        return;

    float* const l = channels[0];
    // Channels past the second are neither read nor written.
    float* const r = channelCount >= 2 ? channels[1] : nullptr;

    // Cleared once per call, not per sub-block, so the peaks cover the whole host block.
    inputPeak = outputPeak = 0.0f;
    float gateMax = 0.0f, compMax = 0.0f, limiterMax = 0.0f;

    for (int start = 0; start < n; start += blockSize)
    {
        // With a blockSize of 32 and n of 80 the pieces are 32, 32 and 16 samples long.
        const int m = std::min (blockSize, n - start);
        guardedMonoInput (l + start, r != nullptr ? r + start : nullptr, mono.data(), m);

        processSubBlock (m);

        for (int i = 0; i < m; ++i)
        {
            const float a = left[(size_t) i], b = right[(size_t) i];
            if (r != nullptr)
            {
                l[start + i] = a;
                r[start + i] = b;
            }
            else
            {
                l[start + i] = (a + b) * 0.5f;
            }
        }

        // Each sub-block overwrites its own readings, so the largest is kept here; otherwise the
        // meters would show only the last piece.
        gateMax = std::max (gateMax, blockGateReduction);
        compMax = std::max (compMax, blockCompReduction);
        limiterMax = std::max (limiterMax, limiter.reductionDb);
    }

    gateReduction = gateMax;
    compReduction = compMax;
    limiterReduction = limiterMax;
}

void ToneEngine::processSubBlock (int m) noexcept
{
    const float inTarget = dbToGain (settings.inGain);
    // A settled smoother gives the same value every step, so the gain is
    // held and the loop runs four samples at a time.
    if (inGainSmoother.settled (inTarget))
    {
        const float g = inGainSmoother.v;
        for (int i = 0; i < m; ++i)
            mono[(size_t) i] *= g;
    }
    else
    {
        for (int i = 0; i < m; ++i)
            mono[(size_t) i] *= inGainSmoother.step (inTarget);
    }
    std::copy (mono.begin(), mono.begin() + m, inputTapBuffer.begin());
    // The mono signal is passed as both channels, which makes the stereo peak a mono one.
    inputPeak = runningPeak (inputPeak, mono.data(), mono.data(), m);

    // The gate detector listens to the input before any pedal, whatever the
    // chain order; switched off it writes unity gains.
    gate.process (mono.data(), gateGains.data(), m);
    blockGateReduction = gate.gateReductionDb;

    runOversampledSection (m);
    // Read only now, because the compressor runs inside the oversampled section.
    blockCompReduction = compressor.compReductionDb;
    applyGateTracking (m);
    if (settings.geqOn)
        graphicEq.process (mono.data(), m);
    runCabinet (m);

    std::copy (cabinetOut.begin(), cabinetOut.begin() + m, left.begin());
    std::copy (cabinetOut.begin(), cabinetOut.begin() + m, right.begin());

    runStereoEffects (m);
    runOutputStage (m);
    silenceIfBlownUp (m);

    for (int i = 0; i < m; ++i)
        outputTapBuffer[(size_t) i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
    // Measured after the blow-up check, so a silenced sub-block adds nothing to the peak.
    outputPeak = runningPeak (outputPeak, left.data(), right.data(), m);
}

void ToneEngine::silenceIfBlownUp (int m) noexcept
{
    // Guarded input keeps every stage finite; should a state blow up by any
    // other path, it must not reach the host, whose mix bus it would poison,
    // nor stay for good: the stages start afresh and this block is silence.
    if (allFinite (left.data(), right.data(), m))
        return;
    // One bad sample discards the whole sub-block. Earlier sub-blocks of the same host block have
    // already been written out and stay as they are.
    reset();
    std::fill (left.begin(), left.begin() + m, 0.0f);
    std::fill (right.begin(), right.begin() + m, 0.0f);
    // These readings were taken before the check and belong to the audio just thrown away.
    blockGateReduction = blockCompReduction = 0.0f;
}

void ToneEngine::runOversampledSection (int m) noexcept
{
    const int m4 = 4 * m;
    oversampler.upsample (mono.data(), work.data(), m);

    // Each gain is held for the four upsampled samples of its input sample: gain 2 fills entries 8
    // to 11.
    if (settings.gateOn)
        for (int i = 0; i < m; ++i)
            for (int k = 0; k < 4; ++k)
                gateGains4x[(size_t) (4 * i + k)] = gateGains[(size_t) i];

    for (const int32_t kind : settings.order)
    {
        switch (kind)
        {
            // The gains were measured on the input already, so moving this slot changes where the
            // signal is cut, not what opens the gate.
            case gateSlot:
                if (settings.gateOn)
                    for (int j = 0; j < m4; ++j)
                        work[(size_t) j] *= gateGains4x[(size_t) j];
                break;
            case compressorSlot: compressor.process (work.data(), m4); break;
            case driveSlot: drive.process (work.data(), m4); break;
            case boostSlot: boost.process (work.data(), m4); break;
            default: break;
        }
    }

    if (! settings.ampOn)
    {
        oversampler.downsample (work.data(), mono.data(), m);
        return;
    }

    // The capture takes the pedals' signal before the amp head works on it.
    capture.beginBlock (m);
    // This has to precede the amp head, which overwrites work in place.
    if (capture.runsCapture())
        captureDownsampler.downsample (work.data(), captureIn.data(), m);
    if (capture.runsModel())
    {
        ampHead.process (work.data(), m4);
        oversampler.downsample (work.data(), mono.data(), m);
    }
    // When both run, mono already holds the amp head's output at this call; when only the capture
    // runs, it still holds the gained input.
    if (capture.runsCapture())
        capture.process (captureIn.data(), mono.data(), m);
}

void ToneEngine::applyGateTracking (int m) noexcept
{
    // The gains are delayed by the oversampler's round trip so that each
    // one meets the amp output of the sample it was measured on.
    constexpr int mask = trackingSize - 1;
    if (! (settings.gateOn && settings.gateTrack))
    {
        // Unity gains keep the line current while tracking is off, so switching it on does not
        // apply old gains to the first samples.
        for (int i = 0; i < m; ++i)
            trackingLine[(trackingWrite + i) & mask] = 1.0f;
        trackingWrite = (trackingWrite + m) & mask;
        return;
    }
    for (int i = 0; i < m; ++i)
    {
        trackingLine[trackingWrite] = gateGains[(size_t) i];
        // The mask wraps a negative index, which needs trackingSize to be a power of two: with a
        // size of 64, write position 3 and delay 10, -7 & 63 gives 57.
        mono[(size_t) i] *= trackingLine[(trackingWrite - trackingDelay) & mask];
        trackingWrite = (trackingWrite + 1) & mask;
    }
}

void ToneEngine::runCabinet (int m) noexcept { cabinet.process (mono.data(), cabinetOut.data(), m); }

void ToneEngine::runStereoEffects (int m) noexcept
{
    // The effects work in place one after another, so each hears the result of those before it.
    float* l = left.data();
    float* r = right.data();
    if (settings.modOn)
        modulation.process (l, r, m);
    if (settings.dlyOn)
        delay.process (l, r, m);
    if (settings.eqOn)
        postEq.process (l, r, m);
    if (settings.dblOn)
        doubler.process (l, r, m);
    if (settings.revOn)
        reverb.process (l, r, m);
}

// Taking the three values as callables lets held and moving smoothers share one formula. Each is
// called exactly once per sample, since a call may advance its smoother.
template <typename Mute, typename Gain, typename Width>
void ToneEngine::mixToStereo (int m, Mute mute, Gain gain, Width width) noexcept
{
    float* l = left.data();
    float* r = right.data();
    for (int i = 0; i < m; ++i)
    {
        const float mu = mute();
        const float gamma = gain();
        const float w = width();
        const float mid = (l[i] + r[i]) * 0.5f;
        // Width scales only the difference between the channels: 0 gives mono, 1 leaves the image
        // as it was. With 0.8 and 0.4 at width 2, mid is 0.6 and side 0.4, giving 1.0 and 0.2.
        const float side = (l[i] - r[i]) * 0.5f * w;
        l[i] = (mid + side) * gamma * mu;
        r[i] = (mid - side) * gamma * mu;
    }
}

void ToneEngine::runOutputStage (int m) noexcept
{
    const float gainTarget = dbToGain (settings.outGain);
    const float widthTarget = std::clamp (settings.outWidth, 0.0f, 2.0f);
    const float muteTarget = settings.outputMute ? 0.0f : 1.0f;

    // Settled smoothers give the same value every step: held, the loop runs
    // four samples at a time.
    if (muteSmoother.settled (muteTarget) && outGainSmoother.settled (gainTarget)
        && widthSmoother.settled (widthTarget))
        mixToStereo (
            m, [mu = muteSmoother.v] { return mu; }, [gamma = outGainSmoother.v] { return gamma; },
            [w = widthSmoother.v] { return w; });
    else
        mixToStereo (
            m, [&] { return muteSmoother.step (muteTarget); }, [&] { return outGainSmoother.step (gainTarget); },
            [&] { return widthSmoother.step (widthTarget); });

    // The limiter comes last because width and output gain can both raise the level. It is called
    // even when switched off, with the switch passed along.
    limiter.process (left.data(), right.data(), m, settings.limCeiling, settings.limOn);
}

} // namespace vrig
