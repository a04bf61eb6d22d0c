/*
 * Runs the arithmetic inner loops of the networks: matrix products over a block or a single frame,
 * activations, modulation, gating and the LSTM cell update. Each loop is written once, and a macro
 * wraps the loops into entry points and a table of function pointers for each instruction set. The
 * caller picks a table and supplies all memory; the loops keep nothing between calls. The matrix
 * product works in tiles of rows and frames, the other block loops row by row.
 */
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
// A tile of Rows output rows by Cols vectors of frames, kept in registers
// while every input passes once: each input row is loaded once per tile
// and each weight once per row.
template <typename Vec, int width, int Rows, int Cols>
VRIG_KERNEL_BODY void multiplyTile (const MatrixJob& job, int r0, int t0) noexcept
{
    // The accumulators start from bias plus init, and out is written only after all inputs are
    // summed. A tile therefore reads init before it overwrites the same frames, which is what lets
    // init be out itself.
    Vec acc[Rows][Cols];
    for (int r = 0; r < Rows; ++r)
    {
        const float b = job.bias != nullptr ? job.bias[r0 + r] : 0.0f;
        for (int h = 0; h < Cols; ++h)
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
    // Each column named rather than indexed, so that the compiler keeps them
    // all in registers; a weight times a vector spreads the weight.
    const float* w = job.weights + r0;
    // w steps by all of the matrix's rows, not the tile's, to reach the same rows of the next
    // input. With 8 rows, r0 = 6 and j = 2, w is at 22 and w[1] is weight 23, row 7 of input 2.
    for (int j = 0; j < job.inputs; ++j, w += job.rows)
    {
        // The sources are read again for every tile, after earlier tiles have stored their rows,
        // so they must not overlap out.
        const float* s = job.sources[j] + t0;
        Vec x0, x1 {}, x2 {}, x3 {};
        std::memcpy (&x0, s, sizeof (Vec));
        if constexpr (Cols > 1)
            std::memcpy (&x1, s + width, sizeof (Vec));
        if constexpr (Cols > 2)
            std::memcpy (&x2, s + 2 * width, sizeof (Vec));
        if constexpr (Cols > 3)
            std::memcpy (&x3, s + 3 * width, sizeof (Vec));
        for (int r = 0; r < Rows; ++r)
        {
            acc[r][0] = acc[r][0] + w[r] * x0;
            if constexpr (Cols > 1)
                acc[r][1] = acc[r][1] + w[r] * x1;
            if constexpr (Cols > 2)
                acc[r][2] = acc[r][2] + w[r] * x2;
            if constexpr (Cols > 3)
                acc[r][3] = acc[r][3] + w[r] * x3;
        }
    }
    for (int r = 0; r < Rows; ++r)
        for (int h = 0; h < Cols; ++h)
            std::memcpy (job.out + (long) (r0 + r) * job.outStride + t0 + h * width, &acc[r][h], sizeof (Vec));
}

// The frames that do not fill a vector, one at a time.
VRIG_KERNEL_BODY void multiplyFrames (const MatrixJob& job, int r0, int rows, int tBegin) noexcept
{
    // Adds bias and init first and then the inputs in ascending order, as the tiles do, and reads
    // init before writing out.
    for (int r = r0; r < r0 + rows; ++r)
        for (int t = tBegin; t < job.frames; ++t)
        {
            float sum = (job.bias != nullptr ? job.bias[r] : 0.0f)
                + (job.init != nullptr ? job.init[(long) r * job.initStride + t] : 0.0f);
            for (int j = 0; j < job.inputs; ++j)
                sum += job.weights[(long) j * job.rows + r] * job.sources[j][t];
            job.out[(long) r * job.outStride + t] = sum;
        }
}

// Rows output rows over every frame: tiles as wide as the sixteen vector
// registers allow with the inputs' vectors beside the accumulators (four
// vectors of frames for up to two rows, three for three, two for more; the
// widest were measured fastest), then narrower ones for what is left. Each
// output sums its inputs in the same order in any tile, so the tiling does
// not change a result.
template <typename Vec, int width, int Rows>
VRIG_KERNEL_BODY void multiplyRows (const MatrixJob& job, int r0) noexcept
{
    // Six rows by two vectors make 12 accumulators plus 2 input vectors, 14 registers; two rows by
    // four make 8 plus 4, which is 12. The rest is left for the spread weight.
    constexpr int wide = Rows <= 2 ? 4 : (Rows == 3 ? 3 : 2);
    int t0 = 0;
    // With two rows, width 8 and 60 frames, this loop covers 32 frames, the next one 16 and the
    // one after it 8, and the last 4 go one at a time.
    for (; t0 + wide * width <= job.frames; t0 += wide * width)
        multiplyTile<Vec, width, Rows, wide> (job, r0, t0);
    if constexpr (wide > 2)
        for (; t0 + 2 * width <= job.frames; t0 += 2 * width)
            multiplyTile<Vec, width, Rows, 2> (job, r0, t0);
    for (; t0 + width <= job.frames; t0 += width)
        multiplyTile<Vec, width, Rows, 1> (job, r0, t0);
    if (t0 < job.frames)
        multiplyFrames (job, r0, Rows, t0);
}

// The switch in multiplyLoops has to cover every remainder from 1 to rowTile - 1, so a larger tile
// needs more cases there.
constexpr int rowTile = 6;

template <typename Vec, int width>
VRIG_KERNEL_BODY void multiplyLoops (const MatrixJob& job) noexcept
{
    int r0 = 0;
    for (; r0 + rowTile <= job.rows; r0 += rowTile)
        multiplyRows<Vec, width, rowTile> (job, r0);
    // The row count of a tile is a template argument, so each remainder needs its own
    // instantiation. 16 rows run as 6, 6 and 4; 12 leave nothing over.
    switch (job.rows - r0)
    {
        case 5: multiplyRows<Vec, width, 5> (job, r0); break;
        case 4: multiplyRows<Vec, width, 4> (job, r0); break;
        case 3: multiplyRows<Vec, width, 3> (job, r0); break;
        case 2: multiplyRows<Vec, width, 2> (job, r0); break;
        case 1: multiplyRows<Vec, width, 1> (job, r0); break;
        default: break;
    }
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
        // The denominator never falls below 2.445, so the division is defined at zero, where the
        // result is 0. For large x the ratio tends to 0.8212 / 0.8146, about 1.008, so unlike a
        // true tanh the output can go slightly past 1.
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
        // Both outer lines are worked out for every sample and one value is then picked. Each line
        // passes through its own limit, so the curve has no jump there: with low = -1 and lowSlope
        // = 0.01, x = -3 gives -2 * 0.01 - 1 = -1.02.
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
        // The kind is chosen once per row, outside the sample loops. A new kind needs a case here,
        // or its rows would stay as they are and add nothing to the sum.
        switch (a.kind)
        {
            case ActivationKind::tanh: mapRow (row, s, n, TanhOf {}); break;
            case ActivationKind::hardTanh: mapRow (row, s, n, HardTanhOf {}); break;
            case ActivationKind::fastTanh: mapRow (row, s, n, LibraryFastTanhOf {}); break;
            case ActivationKind::relu: mapRow (row, s, n, LeakyOf { 0.0f }); break;
            case ActivationKind::leakyRelu:
            // The slope is looked up by the row's index within this span, so a PReLU's span has to
            // begin at the channel its first slope belongs to.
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

// Works in place and takes its size from x; scale and shift need at least as many rows and frames,
// each with its own stride. A null shift means scaling only.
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

// Without before this is plain gating, a product of the two halves. With it, the gate weighs the
// activated value against the earlier one: a gate of 0.25, top 0.8 and before 0.4 give 0.2 + 0.3 =
// 0.5.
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
            // p has to hold the values from before the activation in separate memory, because row
            // already carries the activated ones.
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

// Four vectors of rows at a time stay in registers over every input.
template <typename Vec, int width>
VRIG_KERNEL_BODY void multiplyFrameLoops (const float* weights, int rows, int inputs, const float* x, const float* bias,
                                          float* out) noexcept
{
    // One pass handles 16 rows with four-lane vectors and 32 with eight-lane ones. x is read again
    // in each pass, so out must not overlap it.
    constexpr int step = 4 * width;
    int r0 = 0;
    for (; r0 + step <= rows; r0 += step)
    {
        Vec acc[4];
        // Unlike in MatrixJob, bias is not optional: it is read without a null test.
        for (int k = 0; k < 4; ++k)
            std::memcpy (&acc[k], bias + r0 + k * width, sizeof (Vec));
        const float* w = weights + r0;
        for (int j = 0; j < inputs; ++j, w += rows)
        {
            Vec w0, w1, w2, w3;
            std::memcpy (&w0, w, sizeof (Vec));
            std::memcpy (&w1, w + width, sizeof (Vec));
            std::memcpy (&w2, w + 2 * width, sizeof (Vec));
            std::memcpy (&w3, w + 3 * width, sizeof (Vec));
            acc[0] = acc[0] + x[j] * w0;
            acc[1] = acc[1] + x[j] * w1;
            acc[2] = acc[2] + x[j] * w2;
            acc[3] = acc[3] + x[j] * w3;
        }
        for (int k = 0; k < 4; ++k)
            std::memcpy (out + r0 + k * width, &acc[k], sizeof (Vec));
    }
    // Rows short of a full pass are summed one by one: with 18 rows and four lanes, rows 16 and 17
    // come here.
    for (int r = r0; r < rows; ++r)
    {
        float sum = bias[r];
        for (int j = 0; j < inputs; ++j)
            sum += weights[(long) j * rows + r] * x[j];
        out[r] = sum;
    }
}

VRIG_KERNEL_BODY void lstmUpdateLoops (const float* g, float* cell, float* hidden, int h) noexcept
{
    for (int i = 0; i < h; ++i)
    {
        // The pre-activations lie in four runs of h: for h = 3, cell 1 reads g[1], g[4], g[7] and
        // g[10].
        const float inputGate = sigmoidOf (g[i]), forget = sigmoidOf (g[h + i]);
        const float candidate = fastTanh (g[2 * h + i]), output = sigmoidOf (g[3 * h + i]);
        // The cell is updated before hidden because hidden is taken from the new cell value. An
        // old cell of 0.8 with forget 0.5, input gate 0.25 and candidate 0.4 becomes 0.4 + 0.1 =
        // 0.5.
        cell[i] = forget * cell[i] + inputGate * candidate;
        hidden[i] = output * fastTanh (cell[i]);
    }
}

// The attribute sits on each entry point, and the bodies inlined there are built for that
// instruction set. The initialisers must keep the member order of NeuralKernels: modulate and
// combine have the same signature, so swapping them would compile without complaint.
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
    attributes void multiplyFrame##suffix (const float* weights, int rows, int inputs, const float* x,                 \
                                           const float* bias, float* out) noexcept                                     \
    {                                                                                                                  \
        multiplyFrameLoops<Vec, width> (weights, rows, inputs, x, bias, out);                                          \
    }                                                                                                                  \
    attributes void lstmUpdate##suffix (const float* gates, float* cell, float* hidden, int size) noexcept             \
    {                                                                                                                  \
        lstmUpdateLoops (gates, cell, hidden, size);                                                                   \
    }                                                                                                                  \
    const NeuralKernels suffix##Set { #suffix,           multiply##suffix, activate##suffix, activateAndAdd##suffix,   \
                                      modulate##suffix,  combine##suffix,  add##suffix,      multiplyFrame##suffix,    \
                                      lstmUpdate##suffix };

VRIG_NEURAL_KERNEL_SET (baseline, , Float4, 4)

#ifdef VRIG_HAS_AVX2_VARIANT
typedef float Float8 __attribute__ ((vector_size (32)));
// Every feature named in this target must also be tested in widestNeuralKernels, or a processor
// without it could be handed these functions.
VRIG_NEURAL_KERNEL_SET (avx2, __attribute__ ((target ("avx2,fma"))), Float8, 8)
#endif
} // namespace

const NeuralKernels& baselineNeuralKernels() noexcept { return baselineSet; }

const NeuralKernels& widestNeuralKernels() noexcept
{
#ifdef VRIG_HAS_AVX2_VARIANT
    // The static is initialised on the first call only, so the processor is asked once. Both
    // features are required because the set is compiled for both.
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    if (hasAvx2)
        return avx2Set;
#endif
    return baselineSet;
}

} // namespace vrig
