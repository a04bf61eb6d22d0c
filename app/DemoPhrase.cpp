#include "DemoPhrase.h"

#include "engine/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
// Plucked string after Karplus and Strong: a noise burst circulating in a
// delay line of one period, low-passed a little on every trip.
void pluck (std::vector<float>& out, double fs, size_t start, double frequency, double seconds, float level,
            float brightness, float decayPerPeriod, Xorshift32& random)
{
    const auto period = std::max<size_t> (2, (size_t) std::lround (fs / frequency));
    std::vector<float> line (period);
    float smooth = 0.0f;
    for (auto& v : line)
    {
        // A softer pick is a duller initial burst.
        smooth += brightness * ((random.nextUniform() * 2.0f - 1.0f) - smooth);
        v = smooth;
    }

    const size_t length = std::min (out.size() - std::min (out.size(), start), (size_t) (seconds * fs));
    size_t index = 0;
    float previous = 0.0f;
    for (size_t n = 0; n < length; ++n)
    {
        const float current = line[index];
        const float averaged = 0.5f * (current + previous) * decayPerPeriod;
        previous = current;
        line[index] = averaged;
        index = (index + 1) % period;

        // Damp the very end of the note so it never stops with a click.
        const double remaining = (double) (length - n) / fs;
        const float release = (float) std::min (1.0, remaining / 0.02);
        out[start + n] += level * current * release;
    }
}

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

void strum (std::vector<float>& out, double fs, double time, std::initializer_list<int> notes, double seconds,
            float level, Xorshift32& random)
{
    double offset = 0.0;
    for (int note : notes)
    {
        pluck (out, fs, (size_t) ((time + offset) * fs), midiToHz (note), seconds, level, 0.6f, 0.998f, random);
        offset += 0.012; // a down-strum reaches each string a little later
    }
}
} // namespace

std::vector<float> makeDemoPhrase (double fs, double seconds)
{
    std::vector<float> out ((size_t) std::max (0.0, seconds * fs), 0.0f);
    Xorshift32 random (2024);

    const double beat = 0.5; // 120 bpm
    const double bar = 4 * beat;
    for (double barStart = 0.0; barStart < seconds; barStart += 4 * bar)
    {
        // Bar 1: an open E5 power chord, then an A5, left ringing.
        strum (out, fs, barStart, { 40, 47, 52 }, 2 * beat, 0.5f, random);
        strum (out, fs, barStart + 2 * beat, { 45, 52, 57 }, 2 * beat, 0.5f, random);

        // Bar 2: palm-muted eighth-note chugs on the low E.
        for (int i = 0; i < 8; ++i)
            pluck (out, fs, (size_t) ((barStart + bar + i * beat / 2) * fs), midiToHz (40), 0.18, 0.7f, 0.35f, 0.97f,
                   random);

        // Bar 3: a full G major chord.
        strum (out, fs, barStart + 2 * bar, { 43, 47, 50, 55, 59, 67 }, bar, 0.35f, random);

        // Bar 4: a pentatonic lead line in E minor.
        const int lead[] = { 64, 67, 69, 71, 74, 71, 69, 67 };
        for (int i = 0; i < 8; ++i)
            pluck (out, fs, (size_t) ((barStart + 3 * bar + i * beat / 2) * fs), midiToHz (lead[i]),
                   i == 7 ? beat * 2 : beat / 2, 0.6f, 0.8f, 0.999f, random);
    }

    float peak = 0.0f;
    for (float v : out)
        peak = std::max (peak, std::fabs (v));
    if (peak > 0.0f)
    {
        const float scale = 0.501f / peak; // -6 dBFS
        for (auto& v : out)
            v *= scale;
    }
    return out;
}

} // namespace vrig
