/*
 * Measures an impulse's spectrum in narrow bands and uses that measurement to bring impulses to a
 * common level. Conditioning cuts and fades first and calls the analysis on the result, so the
 * gain fits the samples that are returned.
 */
#include "cabinet/ImpulseConditioning.h"

#include "cabinet/ComplexFft.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

// Point 53 is a third of the way along: 20 * 1000^(1/3) = 200 Hz.
float responseFrequency (int i) noexcept { return 20.0f * std::pow (1000.0f, (float) i / 159.0f); }

ResponseCurve analyseResponse (const std::vector<float>& h, double fs)
{
    ResponseCurve curve;
    curve.fill (-100.0f);
    // Written as a negation, the test also turns away a NaN rate.
    if (h.empty() || ! (fs > 0.0))
        return curve;

    const auto fft = sharedFft<double> (std::max (2 * (int) h.size(), 16384));
    const int n = fft->size(), half = n / 2;
    std::vector<double> re ((size_t) n, 0.0), im ((size_t) n, 0.0);
    std::copy (h.begin(), h.end(), re.begin());
    fft->performSplit (re.data(), im.data(), false);

    const double lowEdge = std::pow (2.0, -1.0 / 24.0), highEdge = std::pow (2.0, 1.0 / 24.0);
    for (int i = 0; i < responsePoints; ++i)
    {
        const double f = responseFrequency (i);
        // Above the Nyquist frequency (rates below about 41 kHz) the band
        // collapses onto the last bin instead of becoming empty.
        const int lo = std::min (std::max (1, (int) (lowEdge * f * n / fs)), half);
        // hi is never below lo, so the mean below has at least one bin. At 48 kHz with n = 16384,
        // the 20 Hz band spans positions 6.63 to 7.03 and averages bins 6 and 7.
        const int hi = std::min (std::max (lo, (int) (highEdge * f * n / fs)), half);
        double power = 0.0;
        for (int k = lo; k <= hi; ++k)
            power += re[(size_t) k] * re[(size_t) k] + im[(size_t) k] * im[(size_t) k];
        // The 1e-20 keeps the logarithm finite, with a floor of -200 dB.
        curve[(size_t) i] = (float) (10.0 * std::log10 (power / (hi - lo + 1) + 1e-20));
    }
    return curve;
}

std::vector<float> conditionImpulse (std::vector<float> h, double fs, double maximumSeconds)
{
    if (h.empty())
        return h;

    // A NaN or infinite sample would poison the convolution and the cut
    // filters' states for good: such an impulse is refused (empty), and the
    // caller falls back to its pass-through.
    for (const float v : h)
        if (! std::isfinite (v))
            return {};

    const size_t limit = (size_t) std::max (maximumSeconds * fs, 64.0);
    if (h.size() > limit)
        h.resize (limit);

    float peak = 0.0f;
    for (const float v : h)
        peak = std::max (peak, std::fabs (v));
    // Silence has no peak to trim against and no level to normalise.
    if (! (peak > 0.0f))
        return h;

    const float floorLevel = peak * 1e-4f;
    size_t length = h.size();
    while (length > 64 && std::fabs (h[length - 1]) < floorLevel)
        --length;
    h.resize (length);

    // At 48 kHz the fade is 240 samples, or an eighth of a shorter impulse: 800 samples get 100.
    // The last sample is multiplied by 0, the one before by 1/100.
    const int fadeLength = std::min ((int) (0.005 * fs), (int) length / 8);
    for (int i = 0; i < fadeLength; ++i)
        h[length - 1 - (size_t) i] *= (float) i / (float) fadeLength;

    const ResponseCurve r = analyseResponse (h, fs);
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < responsePoints; ++i)
    {
        const float f = responseFrequency (i);
        if (f >= 100.0f && f <= 4000.0f)
        {
            sum += std::pow (10.0, r[(size_t) i] / 20.0);
            ++count;
        }
    }
    // The average is of amplitudes, not decibels: a mean of 0.25 gives a gain of 4. A mean near
    // zero is left unscaled rather than blown up.
    if (count > 0 && sum / count > 1e-9)
    {
        const float gain = (float) (count / sum);
        for (auto& v : h)
            v *= gain;
    }
    return h;
}

} // namespace vrig
