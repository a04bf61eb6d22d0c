/*
 * Turns a cabinet, a microphone and a placement into a finite impulse at any sample rate.
 * synthesizeCabinetImpulse samples the log magnitude on an FFT grid and builds the placement
 * pattern in time, then sends both through one complex transform as its real and imaginary parts.
 * The split spectra give a cepstrum, which becomes a minimum-phase response, and the pattern's
 * spectrum, which multiplies it. One inverse transform and an end fade finish the job. The
 * transforms are unscaled, so each 1/n is applied by hand.
 */
#include "cabinet/CabinetSynthesis.h"

#include "cabinet/CabinetResponse.h"
#include "cabinet/ComplexFft.h"
#include "engine/Xorshift.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double speedOfSound = 343.0;

// NaN, infinite and negative delays become 0, which keeps the later casts to int well defined.
double sanitisedDelay (double delay) noexcept { return std::isfinite (delay) && delay > 0.0 ? delay : 0.0; }

// Natural log of the model's magnitude on the FFT grid, with 60 dB of
// extra attenuation ramped in above 0.45 fs, mirrored to the negative bins.
void fillLogMagnitude (std::vector<double>& x, const CabinetResponseModel& model, double fs)
{
    constexpr double nepersPerDb = 0.11512925464970228; // ln 10 / 20
    const int n = (int) x.size(), half = n / 2;
    std::vector<double> frequencies ((size_t) half + 1);
    // A high-pass has no finite level in dB at 0 Hz, so the lowest bins are evaluated at 1 Hz
    // instead. At 48 kHz with n = 65536 the bins are 0.73 Hz apart, so this covers bins 0 and 1.
    for (int k = 0; k <= half; ++k)
        frequencies[(size_t) k] = std::max (k * fs / n, 1.0);
    model.fillDb (frequencies.data(), x.data(), half + 1);
    for (int k = 0; k <= half; ++k)
    {
        const double f = frequencies[(size_t) k];
        double m = x[(size_t) k];
        // At 48 kHz the ramp starts at 21.6 kHz and reaches the full 60 dB at 24 kHz.
        if (f > 0.45 * fs)
            m -= (f - 0.45 * fs) * 60.0 / (0.05 * fs);
        x[(size_t) k] = std::max (m, -100.0) * nepersPerDb;
    }
    // The mirror makes the sequence even, which splitTwoRealSpectra relies on to tell the two
    // signals apart.
    for (int k = half + 1; k < n; ++k)
        x[(size_t) k] = x[(size_t) (n - k)];
}

// One transform of z = a + i b for two real signals: a is even, so its
// spectrum is real and equals n times its inverse transform (the real
// cepstrum); b's spectrum comes out whole.
void splitTwoRealSpectra (const std::vector<double>& zRe, const std::vector<double>& zIm, std::vector<double>& cepstrum,
                          std::vector<double>& bRe, std::vector<double>& bIm)
{
    const int n = (int) zRe.size();
    const double scale = 0.5 / n;
    for (int k = 0; k < n; ++k)
    {
        // Bin 0 is its own mirror; n - 0 would read past the end.
        const int m = k == 0 ? 0 : n - k;
        // With A real and B = Br + i Bi, bin k holds (A - Bi) + i Br and its mirror (A + Bi) + i
        // Br. Sums therefore isolate A and Br, and the difference of the real parts isolates Bi.
        cepstrum[(size_t) k] = (zRe[(size_t) k] + zRe[(size_t) m]) * scale;
        bRe[(size_t) k] = 0.5 * (zIm[(size_t) k] + zIm[(size_t) m]);
        bIm[(size_t) k] = 0.5 * (zRe[(size_t) m] - zRe[(size_t) k]);
    }
}

// Real cepstrum to minimum phase: fold the anticausal part onto the causal
// one, transform and exponentiate.
void minimumPhaseFromCepstrum (std::vector<double>& re, std::vector<double>& im, const ComplexFft<double>& fft)
{
    const int n = (int) re.size(), half = n / 2;
    for (int i = 0; i < n; ++i)
    {
        // Entries 0 and n/2 are their own mirrors and keep weight one. For n = 8, entries 1 to 3
        // double, 5 to 7 become zero, and 0 and 4 stay. The real part of the transform is then
        // still the log magnitude, while the imaginary part becomes the minimum phase.
        if (i >= 1 && i < half)
            re[(size_t) i] *= 2.0;
        else if (i > half)
            re[(size_t) i] = 0.0;
        im[(size_t) i] = 0.0;
    }
    fft.performSplit (re.data(), im.data(), false);
    for (int i = 0; i < n; ++i)
    {
        const double mag = std::exp (re[(size_t) i]), phase = im[(size_t) i];
        re[(size_t) i] = mag * std::cos (phase);
        im[(size_t) i] = mag * std::sin (phase);
    }
}

void addReflections (std::vector<double>& direct, std::vector<double>& room, const CabinetModel& cab, double r,
                     double fs, double delay)
{
    const int n = (int) direct.size();
    addFractionalTap (direct.data(), n, delay, 1.0);

    const double h = cab.heightM;
    const double halfPath = std::sqrt (0.25 * r * r + h * h);
    addFractionalTap (direct.data(), n, (2.0 * halfPath - r) * fs / speedOfSound + delay,
                      0.8 * std::max (0.03, r) / (2.0 * halfPath));

    // The five signs come out as -, +, +, +, -. Each length counts in full as delay after the
    // direct sound, so 2.2 m is 308 samples at 48 kHz.
    for (const double path : { 2.2, 2.9, 3.7, 4.6, 5.5 })
    {
        const double sign = std::fmod (7.3 * path, 2.0) > 1.0 ? 1.0 : -1.0;
        addFractionalTap (room.data(), n, path * fs / speedOfSound + delay, sign * 0.55 * std::max (0.03, r) / path);
    }
}

// Seeded noise fading in over 10 ms and decaying 60 dB in 0.35 s, louder
// the farther the microphone.
void addDiffuseTail (std::vector<double>& room, int cabinetIndex, double r, double fs, double delay, int length)
{
    // The seed depends on the cabinet index alone, so a cabinet draws the same noise sequence at
    // every distance and rate; only start, level and envelope differ.
    Xorshift32 rng ((uint32_t) cabinetIndex + 0xC0FFEEu);
    const int start = (int) (0.012 * fs + delay);
    const double level = 0.0115 * r;
    for (int n = start; n < length; ++n)
    {
        const double t = (n - start) / fs;
        const float w = 2.0f * rng.nextUniform() - 1.0f;
        room[(size_t) n] += std::exp (-6.9 * t / 0.35) * w * level * std::min (t / 0.01, 1.0);
    }
}

// The room is darker than the direct sound: a 4 kHz one-pole low-pass.
void mixDarkenedRoom (std::vector<double>& direct, const std::vector<double>& room, double fs)
{
    // About 0.59 at 48 kHz. Weighting the input by 1 - a gives the filter unity gain at DC.
    const double a = std::exp (-2.0 * pi * 4000.0 / fs);
    double y = 0.0;
    for (size_t i = 0; i < room.size(); ++i)
    {
        y = (1.0 - a) * room[i] + a * y;
        direct[i] += y;
    }
}
} // namespace

MicSettings micSettingsFor (const EngineSettings& s, int slot) noexcept
{
    if (slot == 1)
        return { s.micBType, s.micBPos, s.micBDist };
    return { s.micAType, s.micAPos, s.micADist };
}

void addFractionalTap (double* buffer, int size, double position, double gain) noexcept
{
    // Written as a negated comparison so that NaN is rejected too.
    if (! (position >= 0.0) || position >= (double) size)
        return;
    const int i = (int) std::floor (position);
    const double frac = position - i;
    if (i + 1 < size)
    {
        // Position 10.25 puts 0.75 of the gain on sample 10 and 0.25 on sample 11.
        buffer[i] += gain * (1.0 - frac);
        buffer[i + 1] += gain * frac;
    }
}

// Without delay this is 0.06 s at 1 cm and 0.36 s at 100 cm, about 2880 and 17280 samples at 48
// kHz. The delay is limited to n before its cast, and the sum to half the transform.
int synthesizedLength (double fs, float distanceCm, double extraDelay) noexcept
{
    const int n = ComplexFft<double>::sizeFor ((int) (0.8 * fs));
    const double nd = placementFor (0.0f, distanceCm).nd;
    return std::min (n / 2, (int) ((0.3 * nd + 0.06) * fs) + (int) std::min (sanitisedDelay (extraDelay), (double) n));
}

// The room part is built in its own buffer because only it is darkened, so the mix has to come
// after both the reflections and the tail. The tail's end is capped at n, the size of the buffers.
std::vector<double> placementPattern (double fs, int cabinetIndex, const Placement& place, double delay, int length,
                                      int n)
{
    const int cabIndex = std::clamp (cabinetIndex, 0, numCabinetModels - 1);
    std::vector<double> pattern ((size_t) n, 0.0), room ((size_t) n, 0.0);
    addReflections (pattern, room, cabinetModel (cabIndex), place.r, fs, delay);
    addDiffuseTail (room, cabIndex, place.r, fs, delay, std::min (length, n));
    mixDarkenedRoom (pattern, room, fs);
    return pattern;
}

void fadeImpulseEnd (const double* x, double scale, float* out, int length) noexcept
{
    // A length of 17280 fades over its last 1728 samples. Below 16 samples the fade begins before
    // the first one: with length 8, out[0] is already halved.
    const int fadeLength = std::max (16, length / 10);
    for (int i = 0; i < length; ++i)
    {
        const double g =
            i <= length - fadeLength ? 1.0 : 0.5 + 0.5 * std::cos (pi * (i - (length - fadeLength)) / fadeLength);
        out[i] = (float) (g * (x[i] * scale));
    }
}

std::vector<float> synthesizeCabinetImpulse (double fs, int cabinetIndex, const MicSettings& mic, double extraDelay)
{
    if (! (fs > 0.0) || ! std::isfinite (fs))
        return {};

    const int cabIndex = std::clamp (cabinetIndex, 0, numCabinetModels - 1);
    const Placement place = placementFor (mic.position, mic.distance);

    // The holder must outlive the reference, since a very large transform is not kept in the
    // shared cache.
    const auto fftHolder = sharedFft<double> ((int) (0.8 * fs));
    const ComplexFft<double>& fft = *fftHolder;
    const int n = fft.size();
    const double delay = std::min (sanitisedDelay (extraDelay), (double) n);
    const int length = synthesizedLength (fs, mic.distance, delay);

    // The log-magnitude and the placement pattern share one transform.
    std::vector<double> zRe ((size_t) n), zIm;
    fillLogMagnitude (zRe, CabinetResponseModel (cabinetModel (cabIndex), micModel (mic.type), place), fs);
    zIm = placementPattern (fs, cabIndex, place, delay, length, n);
    fft.performSplit (zRe.data(), zIm.data(), false);

    std::vector<double> re ((size_t) n), im ((size_t) n), patternRe ((size_t) n), patternIm ((size_t) n);
    splitTwoRealSpectra (zRe, zIm, re, patternRe, patternIm);
    minimumPhaseFromCepstrum (re, im, fft);

    // This product is a cyclic convolution over n samples. The diffuse tail stops by n/2 at the
    // latest, which leaves the response room to ring out before it wraps.
    for (int k = 0; k < n; ++k)
    {
        const double ar = re[(size_t) k], ai = im[(size_t) k];
        const double br = patternRe[(size_t) k], bi = patternIm[(size_t) k];
        re[(size_t) k] = ar * br - ai * bi;
        im[(size_t) k] = ar * bi + ai * br;
    }
    // Both factors are spectra of real signals, so the result is in re and im holds only rounding
    // residue.
    fft.performSplit (re.data(), im.data(), true);

    std::vector<float> out ((size_t) std::max (length, 0));
    fadeImpulseEnd (re.data(), 1.0 / n, out.data(), length);
    return out;
}

// 34.3 cm takes 1 ms, or 48 samples at 48 kHz.
double timeOfFlightSamples (float distanceCm, double fs) noexcept
{
    return std::max ((double) distanceCm, 0.0) * 0.01 / speedOfSound * fs;
}

ArrivalDelays computeArrivalDelays (double fs, float micADistCm, float micBDistCm, bool micBOn,
                                    bool bothSynthesised) noexcept
{
    if (! (micBOn && bothSynthesised))
        return {};
    const double a = timeOfFlightSamples (micADistCm, fs), b = timeOfFlightSamples (micBDistCm, fs);
    // Removing the common part leaves the nearer microphone at 0. For 2 cm and 30 cm at 48 kHz,
    // 2.8 and 42.0 samples become 0 and 39.2.
    const double nearest = std::min (a, b);
    return { a - nearest, b - nearest };
}

} // namespace vrig
