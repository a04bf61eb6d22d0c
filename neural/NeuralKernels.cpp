#include "neural/NeuralKernels.h"

#include "engine/FastMath.h"
#include "engine/KernelVariants.h"
#include "engine/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vrig
{
namespace
{
// A tile of Rows output rows by two vectors of frames, kept in registers
// while every input passes once: each input row is loaded once per tile
// and each weight once per row.
template <typename Vec, int width, int Rows>
VRIG_KERNEL_BODY void multiplyTile (const MatrixJob& job, int r0, int t0) noexcept
{
    Vec acc[Rows][2];
    for (int r = 0; r < Rows; ++r)
    {
        const float b = job.bias != nullptr ? job.bias[r0 + r] : 0.0f;
        for (int h = 0; h < 2; ++h)
        {
            acc[r][h] = Vec {} + b;
            if (job.init != nullptr)
            {
                Vec x;
                std::memcpy (&x, job.init + (long) (r0 + r) * job.initStride + t0 + h * width, sizeof (x));
                acc[r][h] = x + acc[r][h];
            }
        }
    }
    const float* w = job.weights + r0;
    for (int j = 0; j < job.inputs; ++j, w += job.rows)
    {
        Vec x0, x1;
        std::memcpy (&x0, job.sources[j] + t0, sizeof (x0));
        std::memcpy (&x1, job.sources[j] + t0 + width, sizeof (x1));
        for (int r = 0; r < Rows; ++r)
        {
            const Vec wr = Vec {} + w[r];
            acc[r][0] = acc[r][0] + wr * x0;
            acc[r][1] = acc[r][1] + wr * x1;
        }
    }
    for (int r = 0; r < Rows; ++r)
        for (int h = 0; h < 2; ++h)
            std::memcpy (job.out + (long) (r0 + r) * job.outStride + t0 + h * width, &acc[r][h], sizeof (Vec));
}

// The frames that do not fill a tile, one at a time.
VRIG_KERNEL_BODY void multiplyFrames (const MatrixJob& job, int tBegin) noexcept
{
    for (int r = 0; r < job.rows; ++r)
        for (int t = tBegin; t < job.frames; ++t)
        {
            float sum = (job.bias != nullptr ? job.bias[r] : 0.0f)
                + (job.init != nullptr ? job.init[(long) r * job.initStride + t] : 0.0f);
            for (int j = 0; j < job.inputs; ++j)
                sum += job.weights[(long) j * job.rows + r] * job.sources[j][t];
            job.out[(long) r * job.outStride + t] = sum;
        }
}

constexpr int rowTile = 6;

template <typename Vec, int width>
VRIG_KERNEL_BODY void multiplyLoops (const MatrixJob& job) noexcept
{
    const int step = 2 * width;
    const int tiled = job.frames - job.frames % step;
    for (int t0 = 0; t0 < tiled; t0 += step)
    {
        int r0 = 0;
        for (; r0 + rowTile <= job.rows; r0 += rowTile)
            multiplyTile<Vec, width, rowTile> (job, r0, t0);
        switch (job.rows - r0)
        {
            case 5: multiplyTile<Vec, width, 5> (job, r0, t0); break;
            case 4: multiplyTile<Vec, width, 4> (job, r0, t0); break;
            case 3: multiplyTile<Vec, width, 3> (job, r0, t0); break;
            case 2: multiplyTile<Vec, width, 2> (job, r0, t0); break;
            case 1: multiplyTile<Vec, width, 1> (job, r0, t0); break;
            default: break;
        }
    }
    if (tiled < job.frames)
        multiplyFrames (job, tiled);
}

// sigmoid (x) = (1 + tanh (x / 2)) / 2, exactly; the tanh is the fast one.
VRIG_KERNEL_BODY float sigmoidOf (float x) noexcept { return 0.5f + 0.5f * fastTanh (0.5f * x); }

// One function object per activation, so that each loop is built (and
// vectorised) for the variant that inlines it.
struct TanhOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept { return fastTanh (x); }
};
struct HardTanhOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept { return std::min (1.0f, std::max (-1.0f, x)); }
};
// The capture library's own rational approximation: files that name it
// were trained to its curve.
struct LibraryFastTanhOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept
    {
        const float ax = std::fabs (x), x2 = x * x;
        const float numerator =
            x * (2.45550750702956f + 2.45550750702956f * ax + (0.893229853513558f + 0.821226666969744f * ax) * x2);
        const float denominator =
            2.44506634652299f + (2.44506634652299f + x2) * std::fabs (x + 0.814642734961073f * x * ax);
        return numerator / denominator;
    }
};
struct LeakyOf
{
    float slope;
    VRIG_KERNEL_BODY float operator() (float x) const noexcept { return x > 0.0f ? x : slope * x; }
};
struct SigmoidOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept { return sigmoidOf (x); }
};
struct SiluOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept { return x * sigmoidOf (x); }
};
struct HardSwishOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept
    {
        return x * std::min (6.0f, std::max (0.0f, x + 3.0f)) * (1.0f / 6.0f);
    }
};
struct SoftsignOf
{
    VRIG_KERNEL_BODY float operator() (float x) const noexcept { return x / (1.0f + std::fabs (x)); }
};
struct LeakyHardTanhOf
{
    float low, high, lowSlope, highSlope;
    VRIG_KERNEL_BODY float operator() (float x) const noexcept
    {
        const float below = (x - low) * lowSlope + low, above = (x - high) * highSlope + high;
        return x < low ? below : (x > high ? above : x);
    }
};

// x = f (x) on one row, and sum += x when there is a sum.
template <typename F>
VRIG_KERNEL_BODY void mapRow (float* x, float* sum, int n, F f) noexcept
{
    if (sum == nullptr)
        for (int t = 0; t < n; ++t)
            x[t] = f (x[t]);
    else
        for (int t = 0; t < n; ++t)
        {
            const float y = f (x[t]);
            x[t] = y;
            sum[t] += y;
        }
}

VRIG_KERNEL_BODY void activateLoops (RowSpan x, const NeuralActivation& a, const RowSpan* sum) noexcept
{
    for (int r = 0; r < x.rows; ++r)
    {
        float* row = x.row (r);
        float* s = sum != nullptr ? sum->row (r) : nullptr;
        const int n = x.frames;
        switch (a.kind)
        {
            case ActivationKind::tanh: mapRow (row, s, n, TanhOf {}); break;
            case ActivationKind::hardTanh: mapRow (row, s, n, HardTanhOf {}); break;
            case ActivationKind::fastTanh: mapRow (row, s, n, LibraryFastTanhOf {}); break;
            case ActivationKind::relu: mapRow (row, s, n, LeakyOf { 0.0f }); break;
            case ActivationKind::leakyRelu:
            case ActivationKind::pRelu: mapRow (row, s, n, LeakyOf { a.slopeFor (r) }); break;
            case ActivationKind::sigmoid: mapRow (row, s, n, SigmoidOf {}); break;
            case ActivationKind::silu: mapRow (row, s, n, SiluOf {}); break;
            case ActivationKind::hardSwish: mapRow (row, s, n, HardSwishOf {}); break;
            case ActivationKind::softsign: mapRow (row, s, n, SoftsignOf {}); break;
            case ActivationKind::leakyHardTanh:
                mapRow (row, s, n, LeakyHardTanhOf { a.minValue, a.maxValue, a.minSlope, a.maxSlope });
                break;
        }
    }
}

VRIG_KERNEL_BODY void modulateLoops (RowSpan x, RowSpan scale, const RowSpan* shift) noexcept
{
    for (int r = 0; r < x.rows; ++r)
    {
        float* row = x.row (r);
        const float* s = scale.row (r);
        if (shift == nullptr)
            for (int t = 0; t < x.frames; ++t)
                row[t] *= s[t];
        else
        {
            const float* b = shift->row (r);
            for (int t = 0; t < x.frames; ++t)
                row[t] = row[t] * s[t] + b[t];
        }
    }
}

VRIG_KERNEL_BODY void combineLoops (RowSpan top, RowSpan gate, const RowSpan* before) noexcept
{
    for (int r = 0; r < top.rows; ++r)
    {
        float* row = top.row (r);
        const float* g = gate.row (r);
        if (before == nullptr)
            for (int t = 0; t < top.frames; ++t)
                row[t] *= g[t];
        else
        {
            const float* p = before->row (r);
            for (int t = 0; t < top.frames; ++t)
                row[t] = g[t] * row[t] + (1.0f - g[t]) * p[t];
        }
    }
}

VRIG_KERNEL_BODY void addLoops (RowSpan sum, RowSpan x) noexcept
{
    for (int r = 0; r < sum.rows; ++r)
    {
        float* s = sum.row (r);
        const float* v = x.row (r);
        for (int t = 0; t < sum.frames; ++t)
            s[t] += v[t];
    }
}

#define VRIG_NEURAL_KERNEL_SET(suffix, attributes, Vec, width)                                                         \
    attributes void multiply##suffix (const MatrixJob& job) noexcept { multiplyLoops<Vec, width> (job); }              \
    attributes void activate##suffix (RowSpan x, const NeuralActivation& a) noexcept                                   \
    {                                                                                                                  \
        activateLoops (x, a, nullptr);                                                                                 \
    }                                                                                                                  \
    attributes void activateAndAdd##suffix (RowSpan x, const NeuralActivation& a, RowSpan sum) noexcept                \
    {                                                                                                                  \
        activateLoops (x, a, &sum);                                                                                    \
    }                                                                                                                  \
    attributes void modulate##suffix (RowSpan x, RowSpan scale, const RowSpan* shift) noexcept                         \
    {                                                                                                                  \
        modulateLoops (x, scale, shift);                                                                               \
    }                                                                                                                  \
    attributes void combine##suffix (RowSpan top, RowSpan gate, const RowSpan* before) noexcept                        \
    {                                                                                                                  \
        combineLoops (top, gate, before);                                                                              \
    }                                                                                                                  \
    attributes void add##suffix (RowSpan sum, RowSpan x) noexcept { addLoops (sum, x); }                               \
    const NeuralKernels suffix##Set { #suffix,          multiply##suffix, activate##suffix, activateAndAdd##suffix,    \
                                      modulate##suffix, combine##suffix,  add##suffix };

VRIG_NEURAL_KERNEL_SET (baseline, , Float4, 4)

#ifdef VRIG_HAS_AVX2_VARIANT
typedef float Float8 __attribute__ ((vector_size (32)));
VRIG_NEURAL_KERNEL_SET (avx2, __attribute__ ((target ("avx2,fma"))), Float8, 8)
#endif
} // namespace

const NeuralKernels& baselineNeuralKernels() noexcept { return baselineSet; }

const NeuralKernels& widestNeuralKernels() noexcept
{
#ifdef VRIG_HAS_AVX2_VARIANT
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    if (hasAvx2)
        return avx2Set;
#endif
    return baselineSet;
}

} // namespace vrig
