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

// Spectra are kept as split real and imaginary arrays for the FFT.
struct Spectrum
{
    std::vector<double> re, im;
    explicit Spectrum (int n) : re ((size_t) n, 0.0), im ((size_t) n, 0.0) {}
    int size() const noexcept { return (int) re.size(); }
};

double sanitisedDelay (double delay) noexcept { return std::isfinite (delay) && delay > 0.0 ? delay : 0.0; }

// Log-magnitude of the model on the FFT grid, with 60 dB of extra
// attenuation ramped in above 0.45 fs, mirrored to the negative bins.
void fillLogMagnitude (Spectrum& x, const CabinetResponseModel& model, double fs)
{
    const int n = x.size(), half = n / 2;
    for (int k = 0; k <= half; ++k)
    {
        const double f = std::max (k * fs / n, 1.0);
        double m = model.db (f);
        if (f > 0.45 * fs)
            m -= (f - 0.45 * fs) * 60.0 / (0.05 * fs);
        x.re[(size_t) k] = std::log (std::pow (10.0, std::max (m, -100.0) / 20.0));
        x.im[(size_t) k] = 0.0;
    }
    for (int k = half + 1; k < n; ++k)
    {
        x.re[(size_t) k] = x.re[(size_t) (n - k)];
        x.im[(size_t) k] = x.im[(size_t) (n - k)];
    }
}

// Real cepstrum: fold the anticausal part onto the causal one, then
// exponentiate; the result has the same magnitude and minimum phase.
void makeMinimumPhase (Spectrum& x, const ComplexFft<double>& fft)
{
    const int n = x.size(), half = n / 2;
    fft.performSplit (x.re.data(), x.im.data(), true);
    const double scale = 1.0 / n;
    for (int i = 0; i < n; ++i)
    {
        double c = x.re[(size_t) i] * scale;
        if (i >= 1 && i < half)
            c *= 2.0;
        else if (i > half)
            c = 0.0;
        x.re[(size_t) i] = c;
        x.im[(size_t) i] = 0.0;
    }
    fft.performSplit (x.re.data(), x.im.data(), false);
    for (int i = 0; i < n; ++i)
    {
        const double mag = std::exp (x.re[(size_t) i]), phase = x.im[(size_t) i];
        x.re[(size_t) i] = mag * std::cos (phase);
        x.im[(size_t) i] = mag * std::sin (phase);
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
    if (! (position >= 0.0) || position >= (double) size)
        return;
    const int i = (int) std::floor (position);
    const double frac = position - i;
    if (i + 1 < size)
    {
        buffer[i] += gain * (1.0 - frac);
        buffer[i + 1] += gain * frac;
    }
}

int synthesizedLength (double fs, float distanceCm, double extraDelay) noexcept
{
    const int n = ComplexFft<double>::sizeFor ((int) (0.8 * fs));
    const double nd = placementFor (0.0f, distanceCm).nd;
    return std::min (n / 2, (int) ((0.3 * nd + 0.06) * fs) + (int) std::min (sanitisedDelay (extraDelay), (double) n));
}

std::vector<float> synthesizeCabinetImpulse (double fs, int cabinetIndex, const MicSettings& mic, double extraDelay)
{
    if (! (fs > 0.0) || ! std::isfinite (fs))
        return {};

    const int cabIndex = std::clamp (cabinetIndex, 0, numCabinetModels - 1);
    const CabinetModel& cab = cabinetModel (cabIndex);
    const Placement place = placementFor (mic.position, mic.distance);

    const ComplexFft<double> fft ((int) (0.8 * fs));
    const int n = fft.size();
    const double delay = std::min (sanitisedDelay (extraDelay), (double) n);
    const int length = synthesizedLength (fs, mic.distance, delay);

    Spectrum response (n);
    fillLogMagnitude (response, CabinetResponseModel (cab, micModel (mic.type), place), fs);
    makeMinimumPhase (response, fft);

    Spectrum pattern (n);
    std::vector<double> room ((size_t) n, 0.0);
    addReflections (pattern.re, room, cab, place.r, fs, delay);
    addDiffuseTail (room, cabIndex, place.r, fs, delay, length);
    mixDarkenedRoom (pattern.re, room, fs);

    fft.performSplit (pattern.re.data(), pattern.im.data(), false);
    for (int k = 0; k < n; ++k)
    {
        const double ar = response.re[(size_t) k], ai = response.im[(size_t) k];
        const double br = pattern.re[(size_t) k], bi = pattern.im[(size_t) k];
        response.re[(size_t) k] = ar * br - ai * bi;
        response.im[(size_t) k] = ar * bi + ai * br;
    }
    fft.performSplit (response.re.data(), response.im.data(), true);

    // Raised-cosine fade over the last tenth (at least 16 samples).
    std::vector<float> out ((size_t) std::max (length, 0));
    const double scale = 1.0 / n;
    const int fadeLength = std::max (16, length / 10);
    for (int i = 0; i < length; ++i)
    {
        const double g =
            i <= length - fadeLength ? 1.0 : 0.5 + 0.5 * std::cos (pi * (i - (length - fadeLength)) / fadeLength);
        out[(size_t) i] = (float) (g * (response.re[(size_t) i] * scale));
    }
    return out;
}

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
    const double nearest = std::min (a, b);
    return { a - nearest, b - nearest };
}

} // namespace vrig
