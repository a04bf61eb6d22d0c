/*
 * Applies a chorus, flanger or phaser to a stereo block in place, all driven by one sine LFO.
 * process advances the LFO once per chunk, then runs the chosen effect on each channel in turn.
 * Chorus and flanger only compute delay curves and gains and share runLine, which reads and feeds
 * the delay ring. The phaser uses its own all-pass states instead.
 */
#include "effects/ModulationStage.h"

#include "effects/PhaserCoefficient.h"
#include "effects/SineTurns.h"
#include "engine/Levels.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

// Indices outside the table are clamped: -1 gives "Chorus" and 7 gives "Phaser".
const char* modulationModeName (int index) noexcept
{
    static const char* const names[ModulationStage::numModes] = { "Chorus", "Flanger", "Phaser" };
    return names[std::clamp (index, 0, ModulationStage::numModes - 1)];
}

void ModulationStage::prepare (double fs)
{
    sampleRate = fs;
    // 50 ms leaves ample room above the longest delay asked for, the chorus peak of 14 + 6 = 20
    // ms.
    for (auto& line : lines)
        line.allocate (4 + (int) (0.05 * fs));
    reset();
}

void ModulationStage::update (const EngineSettings& s) noexcept
{
    // Only the mode is limited here; process bounds the other settings on each block.
    mode = std::clamp ((int) s.modMode, (int) chorus, (int) phaser);
    rate = s.modRate;
    depth = s.modDepth;
    feedback = s.modFeedback;
    mix = s.modMix;
}

void ModulationStage::reset() noexcept
{
    for (auto& line : lines)
        line.clear();
    for (int c = 0; c < 2; ++c)
    {
        phaserFeedback[c] = 0.0f;
        std::fill (std::begin (allPass[c]), std::end (allPass[c]), 0.0f);
    }
    phase = 0.0;
}

void ModulationStage::fillLfoPhases (float* phases, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        phases[i] = (float) phase;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
    }
}

void ModulationStage::process (float* left, float* right, int count) noexcept
{
    // The floor of 0.01 Hz keeps the LFO moving at a rate of zero. The increment must be set
    // before fillLfoPhases uses it.
    increment = std::max (rate, 0.01f) / sampleRate;
    const Block b { clamp01 (depth), clamp01 (mix), std::clamp (feedback, 0.0f, 0.95f), (float) (sampleRate * 0.001) };

    float phases[chunk], lfo[chunk];
    for (int start = 0; start < count; start += chunk)
    {
        const int m = std::min (chunk, count - start);
        fillLfoPhases (phases, m);
        float* channels[2] = { left + start, right + start };
        for (int c = 0; c < 2; ++c)
        {
            // The right channel runs a quarter cycle ahead of the left. Both use the same phases,
            // so the LFO still advances only once per sample.
            const float offset = 0.25f * (float) c;
            for (int i = 0; i < m; ++i)
                lfo[i] = sinTurns (phases[i] + offset);

            switch (mode)
            {
                case chorus: runChorus (c, channels[c], lfo, m, b); break;
                case flanger: runFlanger (c, channels[c], lfo, m, b); break;
                default: runPhaser (c, channels[c], lfo, m, b); break;
            }
        }
    }
}

void ModulationStage::runLine (int channel, float* x, const float* delays, int count, float feedbackGain, float dry,
                               float wet) noexcept
{
    DelayRing& line = lines[channel];
    const float longest = (float) (line.size() - 4);
    float echo[chunk], feed[chunk];
    for (int start = 0; start < count;)
    {
        // The longest run whose reads all reach back before its first write.
        int m = 1;
        // Sample m may join only if its whole delay exceeds m, so its newest tap is already
        // written. A steady flanger delay of 19.2 samples splits a chunk of 64 into runs of 19,
        // 19, 19 and 7.
        while (start + m < count && (int) delays[start + m] > m)
            ++m;

        cubicReadSpan (line.data.data(), line.mask, line.write, delays + start, longest, echo, m);
        float* in = x + start;
        for (int i = 0; i < m; ++i)
        {
            // The feed takes the dry input, so it must be formed before the next line overwrites
            // that sample with the mix.
            feed[i] = flushTiny (in[i] + feedbackGain * echo[i]);
            in[i] = in[i] * dry + wet * echo[i];
        }
        line.pushSpan (feed, m);
        start += m;
    }
}

void ModulationStage::runChorus (int channel, float* x, const float* lfo, int count, const Block& b) noexcept
{
    float delays[chunk];
    // At full depth this sweeps from 8 to 20 ms.
    for (int i = 0; i < count; ++i)
        delays[i] = (14.0f + 6.0f * b.depth * lfo[i]) * b.ms;
    runLine (channel, x, delays, count, 0.3f * b.feedback, 1.0f - 0.85f * b.mix, b.mix);
}

void ModulationStage::runFlanger (int channel, float* x, const float* lfo, int count, const Block& b) noexcept
{
    float delays[chunk];
    // The LFO is remapped to 0..1, so full depth sweeps from 0.4 to 4.4 ms and zero depth rests at
    // 0.4 ms.
    for (int i = 0; i < count; ++i)
        delays[i] = std::max ((0.4f + 4.0f * b.depth * (0.5f * lfo[i] + 0.5f)) * b.ms, 1.0f);
    runLine (channel, x, delays, count, b.feedback, 1.0f - 0.5f * b.mix, 0.5f * b.mix);
}

void ModulationStage::runPhaser (int channel, float* x, const float* lfo, int count, const Block& b) noexcept
{
    const float fs = (float) sampleRate;
    const float highest = 0.45f * fs;
    // The offset keeps a sweep of 0.3 even at zero depth.
    const float sweep = b.depth + 0.3f;
    const float dry = 1.0f - 0.5f * b.mix;
    const float wet = 0.5f * b.mix;

    // The six all-pass coefficients follow the LFO sample by sample.
    float coef[chunk];
    for (int i = 0; i < count; ++i)
        coef[i] = phaserCoefficient ((0.5f * lfo[i] + 0.5f) * sweep, fs, highest);

    float* z = allPass[channel];
    float previous = phaserFeedback[channel];
    for (int i = 0; i < count; ++i)
    {
        const float a = coef[i];
        float e = x[i] + b.feedback * previous;
        for (int s = 0; s < numAllPasses; ++s)
        {
            // A first-order all-pass with one state: y needs the old z, and the new z needs y, so
            // the order matters. The level stays flat and only the phase turns; the notches come
            // from mixing with the dry signal.
            const float y = a * e + z[s];
            z[s] = e - a * y;
            e = y;
        }
        previous = e;
        x[i] = x[i] * dry + wet * e;
    }

    // The last output is kept so the feedback runs on unbroken into the next chunk.
    phaserFeedback[channel] = flushTiny (previous);
    for (int s = 0; s < numAllPasses; ++s)
        z[s] = flushTiny (z[s]);
}

} // namespace vrig
