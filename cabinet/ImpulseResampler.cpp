/*
 * Resamples by evaluating, for each output sample, a windowed sinc centred on its position in the
 * source and summing the source samples under it.
 */
#include "cabinet/ImpulseResampler.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

namespace
{
double cutoffFor (double ratio) { return 0.97 * std::min (ratio, 1.0); }
} // namespace

// Lowering the rate widens the filter: 96 to 48 kHz has cut-off 0.485 and reads 50 samples a side,
// while raising the rate reads 25.
int resampleHalfWidth (double a, double b) { return (int) std::ceil (24.0 / cutoffFor (b / a)); }

std::vector<float> resampleImpulse (const std::vector<float>& x, double a, double b)
{
    if (x.empty() || ! (a > 0.0) || ! (b > 0.0) || std::fabs (a - b) < 0.5 || ! std::isfinite (a)
        || ! std::isfinite (b))
        return x;

    constexpr double pi = 3.14159265358979323846;
    const double ratio = b / a;
    const double cutoff = cutoffFor (ratio);
    const int halfWidth = resampleHalfWidth (a, b);
    const long long size = (long long) x.size();
    const size_t outLength = (size_t) std::ceil ((double) size * ratio);

    std::vector<float> out (outLength);
    for (size_t i = 0; i < outLength; ++i)
    {
        const double t = (double) i / ratio;
        const long long m = (long long) std::floor (t);
        // Clipped to the input, so samples beyond either end count as zero.
        const long long first = std::max (m - halfWidth + 1, 0LL);
        const long long last = std::min (m + halfWidth, size - 1);
        double sum = 0.0;
        for (long long j = first; j <= last; ++j)
        {
            const double u = t - (double) j;
            const double arg = pi * cutoff * u;
            const double sinc = std::fabs (arg) < 1e-9 ? 1.0 : std::sin (arg) / arg;
            // Dividing by halfWidth + 1 keeps the window above zero at the outermost sample read.
            const double v = u / (halfWidth + 1);
            const double window = std::fabs (v) < 1.0 ? 0.5 + 0.5 * std::cos (pi * v) : 0.0;
            // The sinc's samples add up to about 1 / cutoff, so the cutoff factor restores unity
            // gain.
            sum += (double) x[(size_t) j] * cutoff * sinc * window;
        }
        out[i] = (float) (sum / ratio);
    }
    return out;
}

} // namespace vrig
