#include "engine/ToneEngine.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
bool isPermutationOfFour (const int32_t* order) noexcept
{
    bool seen[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        if (order[i] < 0 || order[i] > 3 || seen[order[i]])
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
    blockSize = std::max (maxBlock, 32);

    std::fill (std::begin (trackingLine), std::end (trackingLine), 0.0f);
    trackingWrite = 0;
    trackingDelay = latencySamples;

    modulation.prepare (fs);
    delay.prepare (fs);
    doubler.prepare (fs);
    reverb.prepare (fs);

    limiter.prepare (fs);
    const float smoothing = (float) smoothingCoefficient (0.02, fs);
    for (auto* s : { &outGainSmoother, &widthSmoother, &inGainSmoother, &muteSmoother })
        s->c = smoothing;

    for (auto* b : { &mono, &gateGains, &cabinetOut, &left, &right, &outputTapBuffer, &inputTapBuffer })
        b->assign ((size_t) blockSize, 0.0f);
    work.assign ((size_t) blockSize * 4, 0.0f);
    gateGains4x.assign ((size_t) blockSize * 4, 1.0f);
    std::fill (gateGains.begin(), gateGains.end(), 1.0f);

    applySettingsToStages();
    reset();
}

void ToneEngine::update (const EngineSettings& s) noexcept
{
    settings = s;
    applySettingsToStages();
}

void ToneEngine::applySettingsToStages() noexcept
{
    if (! isPermutationOfFour (settings.order))
        for (int i = 0; i < 4; ++i)
            settings.order[i] = i;

    modulation.update (settings);
    delay.update (settings); // also takes tempoBpm
    doubler.update (settings);
    reverb.update (settings);
}

void ToneEngine::reset() noexcept
{
    std::fill (std::begin (trackingLine), std::end (trackingLine), 0.0f);
    trackingWrite = 0;
    modulation.reset();
    delay.reset();
    doubler.reset();
    reverb.reset();
    limiter.reset();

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
    float* const r = channelCount >= 2 ? channels[1] : nullptr;

    inputPeak = outputPeak = 0.0f;
    float gateMax = 0.0f, compMax = 0.0f, limiterMax = 0.0f;

    for (int start = 0; start < n; start += blockSize)
    {
        const int m = std::min (blockSize, n - start);
        if (r != nullptr)
            for (int i = 0; i < m; ++i)
                mono[(size_t) i] = (l[start + i] + r[start + i]) * 0.5f;
        else
            std::copy (l + start, l + start + m, mono.begin());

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
    float peak = inputPeak;
    for (int i = 0; i < m; ++i)
    {
        const float g = inGainSmoother.step (inTarget);
        const float x = mono[(size_t) i] * g;
        mono[(size_t) i] = x;
        peak = std::max (peak, std::fabs (x));
        inputTapBuffer[(size_t) i] = x;
    }
    inputPeak = peak;

    // The gate detector listens to the input before any pedal; while it is
    // not fitted its gains stay at unity.
    blockGateReduction = 0.0f;
    blockCompReduction = 0.0f;

    runOversampledSection (m);
    applyGateTracking (m);
    runCabinet (m);

    std::copy (cabinetOut.begin(), cabinetOut.begin() + m, left.begin());
    std::copy (cabinetOut.begin(), cabinetOut.begin() + m, right.begin());

    runStereoEffects (m);
    runOutputStage (m);
}

void ToneEngine::runOversampledSection (int m) noexcept
{
    // The four pedal slots and the amp head run here at four times the host
    // rate once the oversampler and the stages are fitted.
    (void) m;
}

void ToneEngine::applyGateTracking (int m) noexcept
{
    const bool track = settings.gateOn && settings.gateTrack;
    for (int i = 0; i < m; ++i)
    {
        trackingLine[trackingWrite] = track ? gateGains[(size_t) i] : 1.0f;
        const float delayed = trackingLine[(trackingWrite - trackingDelay) & (trackingSize - 1)];
        trackingWrite = (trackingWrite + 1) & (trackingSize - 1);
        if (track)
            mono[(size_t) i] *= delayed;
    }
}

void ToneEngine::runCabinet (int m) noexcept
{
    std::copy (mono.begin(), mono.begin() + m, cabinetOut.begin());
}

void ToneEngine::runStereoEffects (int m) noexcept
{
    float* l = left.data();
    float* r = right.data();
    if (settings.modOn)
        modulation.process (l, r, m);
    if (settings.dlyOn)
        delay.process (l, r, m);
    // Post EQ (eqOn) runs here, between the delay and the doubler.
    if (settings.dblOn)
        doubler.process (l, r, m);
    if (settings.revOn)
        reverb.process (l, r, m);
}

void ToneEngine::runOutputStage (int m) noexcept
{
    const float gainTarget = dbToGain (settings.outGain);
    const float widthTarget = std::clamp (settings.outWidth, 0.0f, 2.0f);
    const float muteTarget = settings.outputMute ? 0.0f : 1.0f;

    for (int i = 0; i < m; ++i)
    {
        const float mu = muteSmoother.step (muteTarget);
        const float gamma = outGainSmoother.step (gainTarget);
        const float w = widthSmoother.step (widthTarget);
        const float mid = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
        const float side = (left[(size_t) i] - right[(size_t) i]) * 0.5f * w;
        left[(size_t) i] = (mid + side) * gamma * mu;
        right[(size_t) i] = (mid - side) * gamma * mu;
    }

    limiter.process (left.data(), right.data(), m, settings.limCeiling, settings.limOn);

    float peak = outputPeak;
    for (int i = 0; i < m; ++i)
    {
        peak = std::max (peak, std::max (std::fabs (left[(size_t) i]), std::fabs (right[(size_t) i])));
        outputTapBuffer[(size_t) i] = (left[(size_t) i] + right[(size_t) i]) * 0.5f;
    }
    outputPeak = peak;
}

} // namespace vrig
