// The impulse synthesis against a plain version of itself: the magnitude
// model summed term by term in dB, and the log-magnitude and placement
// pattern transformed separately (four transforms, set up afresh).
#include "cabinet/CabinetResponse.h"
#include "cabinet/CabinetSynthesis.h"
#include "cabinet/ComplexFft.h"
#include "engine/Xorshift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vrig;

namespace
{
constexpr double fs = 48000.0;

// Sums 22 peaking bands drawn from the seed. Each band takes three draws in the order frequency,
// gain, Q; swapping these lines would change the whole pattern.
double referenceRippleDb (double f, uint32_t seed, double amount)
{
    Xorshift32 rng (seed);
    double sum = 0.0;
    for (int i = 0; i < 22; ++i)
    {
        // A draw u gives 900 * 10^u, so the centres spread evenly on a logarithmic scale from 900
        // to 9000 Hz.
        const double fc = 900.0 * std::pow (10.0, (double) rng.nextUniform());
        // The gain lies within plus or minus amount, reduced in proportion below 2500 Hz: a band
        // at 1250 Hz gets half.
        const double g = (2.0 * (double) rng.nextUniform() - 1.0) * amount * std::min (fc / 2500.0, 1.0);
        const double q = 7.0 * (double) rng.nextUniform() + 3.0;
        sum += peakingDb (f, fc, g, q);
    }
    return sum;
}

double referenceDb (double f, const CabinetModel& cab, const MicModel& mic, const Placement& place)
{
    const double towardsCentre = 1.0 - 0.5 * place.nd;
    // The two weights add up to 1. With nd = 1 and p = 1, towardsCentre is 0.5 and both weights
    // become 0.5.
    const float d = std::clamp ((float) towardsCentre * place.p, 0.0f, 1.0f);
    const double offAxis = d, onAxis = 1.0f - d;
    const double rippleAmount = towardsCentre * cab.breakupDb;

    double body = highPass2Db (f, cab.resonanceHz, cab.resonanceQ * cab.resonanceQ);
    if (cab.openBackHz > 0.0)
        body += highPass1Db (f, cab.openBackHz);
    for (const auto& p : cab.peaks)
        body += peakingDb (f, p.freqHz, p.gainDb, p.q);

    double treble =
        lowPass2Db (f, cab.coneLowPassHz, cab.coneLowPassQ * cab.coneLowPassQ) + lowPass2Db (f, cab.topLowPassHz, 0.36);
    if (cab.hasHorn)
    {
        const double horn = highPass2Db (f, 4000.0, 0.49) - 5.0 + lowPass2Db (f, 13000.0, 0.49);
        // The horn joins as power, not as dB: two equal levels of -5 dB give about -2 dB, and
        // where the cone has rolled off the horn's level alone remains.
        treble = 10.0 * std::log10 (std::pow (10.0, treble / 10.0) + std::pow (10.0, horn / 10.0));
    }

    // The 3 dB peak at 3500 Hz shrinks with the square of onAxis, to 0.75 dB at 0.5. The next
    // low-pass slides geometrically from 9500 Hz at offAxis 0 to 2600 Hz at 1, passing about 4970
    // Hz halfway.
    double sum = highPass2Db (f, mic.highPassHz, 0.36) + lowPass2Db (f, mic.lowPassHz, mic.lowPassQ * mic.lowPassQ)
        + peakingDb (f, 3500.0, 3.0 * onAxis * onAxis, 1.5)
        + lowPass2Db (f, 9500.0 * std::pow (2600.0 / 9500.0, offAxis), 0.49) + body + treble
        + peakingDb (f, 300.0, 2.5 * offAxis, 0.8) + peakingDb (f, 1600.0 + 700.0 * offAxis, -4.0 * offAxis, 4.0);
    // Two ripple patterns with different seeds cross-fade by the axis weights; a weight of zero
    // skips its 22 bands without changing the sum.
    if (offAxis != 0.0)
        sum += offAxis * referenceRippleDb (f, 7u * cab.breakupSeed + 3u, rippleAmount);
    if (onAxis != 0.0)
        sum += onAxis * referenceRippleDb (f, cab.breakupSeed, rippleAmount);
    for (const auto& p : mic.peaks)
        if (p.gainDb != 0.0)
            sum += peakingDb (f, p.freqHz, p.gainDb, p.q);

    // Proximity boost relative to 4 cm, where kr equals kRef and the result is 0 dB. At r = 0.02
    // the low end rises by about 6 dB, as the squared ratio tends to 4.
    const double k = 343.0 / (6.283185307179586 * std::max (10.0, f));
    const double kr = k / place.r, kRef = k / 0.04;
    const double prox = std::clamp (10.0 * std::log10 ((1.0 + kr * kr) / (1.0 + kRef * kRef)), -14.0, 12.0);
    // 3.6e7 is 6000 squared, so the last term takes off 1.5 * nd dB at 6 kHz and approaches 3 * nd
    // dB far above it.
    return prox * mic.proximity + sum - 3.0 * place.nd * f * f / (f * f + 3.6e7);
}

// Builds the impulse in the frequency domain: the model's log magnitude becomes a minimum-phase
// spectrum, is multiplied by the spectrum of the placement pattern, and one last transform returns
// to time.
std::vector<float> referenceImpulse (int cabinet, const MicSettings& mic, double delay)
{
    const ComplexFft<double> fft ((int) (0.8 * fs));
    const int n = fft.size(), half = n / 2;
    const Placement place = placementFor (mic.position, mic.distance);
    const int length = synthesizedLength (fs, mic.distance, delay);

    std::vector<double> re ((size_t) n, 0.0), im ((size_t) n, 0.0);
    for (int k = 0; k <= half; ++k)
    {
        // Bin 0 is evaluated at 1 Hz, because a high-pass has no finite dB level at 0 Hz.
        const double f = std::max (k * fs / n, 1.0);
        double m = referenceDb (f, cabinetModel (cabinet), micModel (mic.type), place);
        // Rolls off the top of the band by 60 dB between 21600 and 24000 Hz; at 22800 Hz the cut
        // is 30 dB.
        if (f > 0.45 * fs)
            m -= (f - 0.45 * fs) * 60.0 / (0.05 * fs);
        // The floor of -100 dB keeps the logarithm finite and bounded.
        re[(size_t) k] = std::log (std::pow (10.0, std::max (m, -100.0) / 20.0));
    }
    // Mirroring the lower half makes the log spectrum even, which is what makes its cepstrum real.
    for (int k = half + 1; k < n; ++k)
        re[(size_t) k] = re[(size_t) (n - k)];

    // Real cepstrum, folded, back to a minimum-phase spectrum.
    fft.performSplit (re.data(), im.data(), true);
    for (int i = 0; i < n; ++i)
    {
        // Samples 1 to half - 1 are doubled to take over the weight of their mirror images, which
        // become zero. Samples 0 and half are their own mirrors and stay single. The division by n
        // scales the transform pair.
        re[(size_t) i] *= (i >= 1 && i < half ? 2.0 : i > half ? 0.0 : 1.0) / n;
        im[(size_t) i] = 0.0;
    }
    fft.performSplit (re.data(), im.data(), false);
    for (int i = 0; i < n; ++i)
    {
        // After folding, the real part is the log magnitude and the imaginary part the phase.
        const double mag = std::exp (re[(size_t) i]), phase = im[(size_t) i];
        re[(size_t) i] = mag * std::cos (phase);
        im[(size_t) i] = mag * std::sin (phase);
    }

    auto patternRe = placementPattern (fs, cabinet, place, delay, length, n);
    std::vector<double> patternIm ((size_t) n, 0.0);
    fft.performSplit (patternRe.data(), patternIm.data(), false);
    for (int k = 0; k < n; ++k)
    {
        // Copies are needed because re[k] is overwritten before im[k] is computed from it.
        const double ar = re[(size_t) k], ai = im[(size_t) k];
        re[(size_t) k] = ar * patternRe[(size_t) k] - ai * patternIm[(size_t) k];
        im[(size_t) k] = ar * patternIm[(size_t) k] + ai * patternRe[(size_t) k];
    }
    fft.performSplit (re.data(), im.data(), true);

    std::vector<float> out ((size_t) length);
    fadeImpulseEnd (re.data(), 1.0 / n, out.data(), length);
    return out;
}

struct Case
{
    int cabinet;
    MicSettings mic;
    double delay;
};

// Every cabinet and microphone row, the placement extremes, a delay.
const Case cases[] = {
    { 0, { 0, 0.0f, 1.0f }, 0.0 }, { 1, { 1, 1.0f, 100.0f }, 0.0 }, { 2, { 2, 0.5f, 2.0f }, 3.7 },
    { 3, { 3, 1.0f, 1.0f }, 0.0 }, { 4, { 4, 0.0f, 100.0f }, 0.0 }, { 5, { 0, 0.3f, 30.0f }, 12.25 },
    { 6, { 1, 1.0f, 5.0f }, 0.0 }, { 6, { 4, 0.0f, 1.0f }, 0.0 },
};
} // namespace

TEST (CabinetSynthesisReference, ModelMatchesTheTermByTermSum)
{
    for (const auto& c : cases)
    {
        const Placement place = placementFor (c.mic.position, c.mic.distance);
        const CabinetResponseModel model (cabinetModel (c.cabinet), micModel (c.mic.type), place);
        double worst = 0.0;
        // Steps of 1 % from 1 Hz give about a thousand points, evenly spaced in pitch.
        for (double f = 1.0; f < 0.5 * fs; f *= 1.01)
            worst = std::max (
                worst,
                std::fabs (model.db (f) - referenceDb (f, cabinetModel (c.cabinet), micModel (c.mic.type), place)));
        EXPECT_LT (worst, 1e-9) << "cabinet " << c.cabinet << " mic " << c.mic.type;
    }
}

TEST (CabinetSynthesisReference, ImpulsesMatchThePlainSynthesis)
{
    for (const auto& c : cases)
    {
        const auto fast = synthesizeCabinetImpulse (fs, c.cabinet, c.mic, c.delay);
        const auto plain = referenceImpulse (c.cabinet, c.mic, c.delay);
        ASSERT_EQ (fast.size(), plain.size());
        double error = 0.0, energy = 0.0;
        for (size_t i = 0; i < plain.size(); ++i)
        {
            error += ((double) fast[i] - plain[i]) * ((double) fast[i] - plain[i]);
            energy += (double) plain[i] * plain[i];
        }
        ASSERT_GT (energy, 0.0);
        // This is the RMS error relative to the RMS of the plain impulse, so 1e-6 means -120 dB
        // whatever the level of the cabinet.
        EXPECT_LT (std::sqrt (error / energy), 1e-6) << "cabinet " << c.cabinet << " mic " << c.mic.type;
    }
}
