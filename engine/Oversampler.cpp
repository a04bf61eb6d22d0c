#include "engine/Oversampler.h"

#include "engine/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vrig
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// out[t] = sum over i of coefs[i] * sources[i][t], added in ascending i from
// zero, as the plain FIR adds its products. Lanes are independent sums, so
// a block of outputs runs side by side in vector registers.
// Written with explicit four-float vectors: left to the auto-vectoriser,
// the sixteen sums came out as three vectors, a pair and two scalars.
template <int Taps>
void firSum (const float (&coefs)[Taps], const float* const (&sources)[Taps], float* out, int count) noexcept
{
    constexpr int vectors = 4, lanes = 4 * vectors;
    int t = 0;
    for (; t + lanes <= count; t += lanes)
    {
        Float4 acc[vectors] = {};
        for (int i = 0; i < Taps; ++i)
        {
            const Float4 c = Float4 {} + coefs[i];
            const float* s = sources[i] + t;
            for (int v = 0; v < vectors; ++v)
                acc[v] += c * loadFloat4 (s + 4 * v);
        }
        for (int v = 0; v < vectors; ++v)
            storeFloat4 (out + t + 4 * v, acc[v]);
    }
    for (; t < count; ++t)
    {
        float acc = 0.0f;
        for (int i = 0; i < Taps; ++i)
            acc += coefs[i] * sources[i][t];
        out[t] = acc;
    }
}

template <size_t N>
void keepLast (float (&buffer)[N], int historyLength, int newSamples) noexcept
{
    std::copy (buffer + newSamples, buffer + newSamples + historyLength, buffer);
}
} // namespace

void designHalfBand (float* taps, int n) noexcept
{
    const int centre = (n - 1) / 2;
    const double last = n - 1;
    double h[HalfBandFir::maxTaps];
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const int d = i - centre;
        // sin(pi d / 2) vanishes at even distances and the window at both
        // ends; evaluated in floating point they leave ~1e-17 residues.
        const double ideal = d == 0 ? 0.5 : (d % 2 == 0 ? 0.0 : std::sin (pi * d / 2.0) / (pi * d));
        const double window = (i == 0 || i == n - 1)
            ? 0.0
            : 0.42 - 0.5 * std::cos (2.0 * pi * i / last) + 0.08 * std::cos (4.0 * pi * i / last);
        h[i] = window * ideal;
        sum += h[i];
    }
    for (int i = 0; i < n; ++i)
        taps[i] = (float) (h[i] / sum);
}

HalfBandFir::HalfBandFir (int taps) noexcept : n (std::clamp (taps, 1, maxTaps)) { designHalfBand (h, n); }

void HalfBandFir::push (float x) noexcept
{
    history[index] = x;
    history[index + n] = x;
    index = index + 1 == n ? 0 : index + 1;
}

float HalfBandFir::step (float x) noexcept
{
    history[index] = x;
    history[index + n] = x;
    float y = 0.0f;
    for (int k = 0; k < n; ++k)
        y += h[k] * history[index + 1 + k];
    index = index + 1 == n ? 0 : index + 1;
    return y;
}

void HalfBandFir::reset() noexcept
{
    std::fill (std::begin (history), std::end (history), 0.0f);
    index = 0;
}

Oversampler::Oversampler() noexcept
{
    float a[tapsA], b[tapsB];
    designHalfBand (a, tapsA);
    designHalfBand (b, tapsB);

    for (int j = 0; j < 14; ++j)
        upA[j] = 2.0f * a[2 + 2 * j];
    upACentre = 2.0f * a[15];
    for (int j = 0; j < 16; ++j)
        upB[j] = 2.0f * b[1 + 2 * j];
    upBCentre = 2.0f * b[16];

    for (int j = 0; j < 8; ++j)
    {
        downB[j] = b[1 + 2 * j];
        downB[9 + j] = b[17 + 2 * j];
    }
    downB[8] = b[16];
    for (int j = 0; j < 7; ++j)
    {
        downA[j] = a[2 + 2 * j];
        downA[8 + j] = a[16 + 2 * j];
    }
    downA[7] = a[15];
}

void Oversampler::reset() noexcept
{
    std::fill (std::begin (upX), std::end (upX), 0.0f);
    std::fill (std::begin (upU), std::end (upU), 0.0f);
    std::fill (std::begin (downEven), std::end (downEven), 0.0f);
    std::fill (std::begin (downOdd), std::end (downOdd), 0.0f);
    std::fill (std::begin (midEven), std::end (midEven), 0.0f);
    std::fill (std::begin (midOdd), std::end (midOdd), 0.0f);
}

void Oversampler::upsample (const float* input, float* output, int count) noexcept
{
    for (int start = 0; start < count; start += chunk)
    {
        const int m = std::min (chunk, count - start);
        upsampleChunk (input + start, output + 4 * start, m);
    }
}

void Oversampler::downsample (const float* input, float* output, int count) noexcept
{
    for (int start = 0; start < count; start += chunk)
    {
        const int m = std::min (chunk, count - start);
        downsampleChunk (input + 4 * start, output + start, m);
    }
}

// Stage A turns x into u at twice the rate: u[2t] sums x[t-14] .. x[t-1]
// (the newest sample meets a zero end tap), u[2t+1] is the centre tap on
// x[t-7]. Stage B turns u into the output: y[2s] is the centre tap on
// u[s-8], y[2s+1] sums u[s-15] .. u[s].
void Oversampler::upsampleChunk (const float* input, float* output, int m) noexcept
{
    float* x = upX + 14;
    std::copy (input, input + m, x);

    float* even = scratch;
    const float* const evenSources[14] = { x - 14, x - 13, x - 12, x - 11, x - 10, x - 9, x - 8,
                                           x - 7,  x - 6,  x - 5,  x - 4,  x - 3,  x - 2, x - 1 };
    firSum (upA, evenSources, even, m);

    float* u = upU + 15;
    for (int t = 0; t < m; ++t)
    {
        u[2 * t] = even[t];
        u[2 * t + 1] = 0.0f + upACentre * x[t - 7];
    }

    float* odd = scratch;
    const float* const oddSources[16] = { u - 15, u - 14, u - 13, u - 12, u - 11, u - 10, u - 9, u - 8,
                                          u - 7,  u - 6,  u - 5,  u - 4,  u - 3,  u - 2,  u - 1, u };
    firSum (upB, oddSources, odd, 2 * m);

    for (int s = 0; s < 2 * m; ++s)
    {
        output[2 * s] = 0.0f + upBCentre * u[s - 8];
        output[2 * s + 1] = odd[s];
    }

    keepLast (upX, 14, m);
    keepLast (upU, 15, 2 * m);
}

// Stage B computes every second output d[q] from the four-times input w:
// taps 1 .. 31 (odd) on w[2q-31] .. w[2q-1], the centre on w[2q-16].
// Stage A computes y[t] from d: even taps on d[2t-28] .. d[2t-2], the centre
// on d[2t-15].
void Oversampler::downsampleChunk (const float* input, float* output, int m) noexcept
{
    float* we = downEven + 8;
    float* wo = downOdd + 16;
    for (int q = 0; q < 2 * m; ++q)
    {
        we[q] = input[2 * q];
        wo[q] = input[2 * q + 1];
    }

    float* d = scratch;
    const float* const bSources[17] = { wo - 16, wo - 15, wo - 14, wo - 13, wo - 12, wo - 11, wo - 10, wo - 9, we - 8,
                                        wo - 8,  wo - 7,  wo - 6,  wo - 5,  wo - 4,  wo - 3,  wo - 2,  wo - 1 };
    firSum (downB, bSources, d, 2 * m);

    float* de = midEven + 14;
    float* dd = midOdd + 8;
    for (int t = 0; t < m; ++t)
    {
        de[t] = d[2 * t];
        dd[t] = d[2 * t + 1];
    }

    const float* const aSources[15] = { de - 14, de - 13, de - 12, de - 11, de - 10, de - 9, de - 8, dd - 8,
                                        de - 7,  de - 6,  de - 5,  de - 4,  de - 3,  de - 2, de - 1 };
    firSum (downA, aSources, output, m);

    keepLast (downEven, 8, 2 * m);
    keepLast (downOdd, 16, 2 * m);
    keepLast (midEven, 14, m);
    keepLast (midOdd, 8, m);
}

} // namespace vrig
