/*
 * Holds the inner loops the networks spend their time in: a matrix multiply over a block of
 * frames, the activations and the gating. Each loop is written once and built into a baseline set
 * and, where the build allows, an AVX2 set. A caller gets a table of function pointers and works
 * through it without knowing which set it has. The multiply walks the frames in tiles, splits the
 * rows into groups, and leaves the frames that fill no tile to a scalar loop with the same
 * formula.
 */
#include "neural/NeuralKernels.h"

#include "engine/FastMath.h"
#include "engine/KernelVariants.h"
#include "engine/VectorLanes.h"

#include <algorithm>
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
            // Adding a scalar to a zero vector copies it into every lane; the bias is the same for
            // all frames of a row.
            acc[r][h] = Vec {} + b;
            if (job.init != nullptr)
            {
                Vec x;
                // memcpy loads without asking for alignment, which t0 and the row offsets do not
                // guarantee.
                std::memcpy (&x, job.init + (long) (r0 + r) * job.initStride + t0 + h * width, sizeof (x));
                acc[r][h] = x + acc[r][h];
            }
        }
    }
    // Weights lie source by source with job.rows values each, so the pointer starts at the tile's
    // first row and steps by job.rows. With 8 rows, source 2 and row 6 are at 2 * 8 + 6 = 22.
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
    // Stored only after every source was added. out must not overlap the sources, because later
    // row groups read the same source frames again.
    for (int r = 0; r < Rows; ++r)
        for (int h = 0; h < 2; ++h)
            std::memcpy (job.out + (long) (r0 + r) * job.outStride + t0 + h * width, &acc[r][h], sizeof (Vec));
}

// The frames that do not fill a tile, one at a time.
VRIG_KERNEL_BODY void multiplyFrames (const MatrixJob& job, int tBegin) noexcept
{
    // Handles all rows, as the tiles above covered only frames before tBegin; a block shorter than
    // one tile comes here whole.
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

// Six rows of two sums, two source vectors and one weight vector make 15, which fits the 16 vector
// registers of AVX2. A larger value also needs more cases in the switch below.
constexpr int rowTile = 6;

template <typename Vec, int width>
VRIG_KERNEL_BODY void multiplyLoops (const MatrixJob& job) noexcept
{
    const int step = 2 * width;
    // With width 4 a tile spans 8 frames, so 70 frames give 64 in tiles and 6 one by one.
    const int tiled = job.frames - job.frames % step;
    for (int t0 = 0; t0 < tiled; t0 += step)
    {
        int r0 = 0;
        for (; r0 + rowTile <= job.rows; r0 += rowTile)
            multiplyTile<Vec, width, rowTile> (job, r0, t0);
        // The row count is a template argument, so each remainder needs its own case: 14 rows run
        // as 6, 6 and 2.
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

VRIG_KERNEL_BODY void activateLoops (float* x, int count, NeuralActivation activation) noexcept
{
    // The choice is made once per call, outside the loops, so no loop has to test it for every
    // sample.
    switch (activation)
    {
        case NeuralActivation::tanh:
            for (int i = 0; i < count; ++i)
                x[i] = fastTanh (x[i]);
            break;
        case NeuralActivation::hardTanh:
            for (int i = 0; i < count; ++i)
                x[i] = std::min (1.0f, std::max (-1.0f, x[i]));
            break;
        case NeuralActivation::relu:
            for (int i = 0; i < count; ++i)
                x[i] = x[i] > 0.0f ? x[i] : 0.0f;
            break;
        case NeuralActivation::leakyRelu:
            // Negative values keep a small slope: -2 becomes -0.02.
            for (int i = 0; i < count; ++i)
                x[i] = x[i] > 0.0f ? x[i] : 0.01f * x[i];
            break;
        case NeuralActivation::sigmoid:
            for (int i = 0; i < count; ++i)
                x[i] = sigmoidOf (x[i]);
            break;
        case NeuralActivation::silu:
            for (int i = 0; i < count; ++i)
                x[i] = x[i] * sigmoidOf (x[i]);
            break;
    }
}

// Scales top in place by a factor between 0 and 1 taken from bottom, which stays unchanged; a
// bottom of 0 halves the value.
VRIG_KERNEL_BODY void gateLoops (float* top, const float* bottom, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        top[i] *= sigmoidOf (bottom[i]);
}

void multiplyBaseline (const MatrixJob& job) noexcept { multiplyLoops<Float4, 4> (job); }
void activateBaseline (float* x, int count, NeuralActivation a) noexcept { activateLoops (x, count, a); }
void gateBaseline (float* top, const float* bottom, int count) noexcept { gateLoops (top, bottom, count); }

const NeuralKernels baseline { "baseline", multiplyBaseline, activateBaseline, gateBaseline };

#ifdef VRIG_HAS_AVX2_VARIANT

typedef float Float8 __attribute__ ((vector_size (32)));

// The attribute allows AVX2 and FMA instructions in this function, so it may only be called on a
// processor that has both.
__attribute__ ((target ("avx2,fma"))) void multiplyAvx2 (const MatrixJob& job) noexcept
{
    multiplyLoops<Float8, 8> (job);
}
__attribute__ ((target ("avx2,fma"))) void activateAvx2 (float* x, int count, NeuralActivation a) noexcept
{
    activateLoops (x, count, a);
}
__attribute__ ((target ("avx2,fma"))) void gateAvx2 (float* top, const float* bottom, int count) noexcept
{
    gateLoops (top, bottom, count);
}

const NeuralKernels avx2 { "avx2", multiplyAvx2, activateAvx2, gateAvx2 };
#endif
} // namespace

const NeuralKernels& baselineNeuralKernels() noexcept { return baseline; }

// Tests the processor once, on the first call, and keeps the answer. Both features are required
// because the AVX2 functions are built for both; otherwise the baseline set is returned.
const NeuralKernels& widestNeuralKernels() noexcept
{
#ifdef VRIG_HAS_AVX2_VARIANT
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    if (hasAvx2)
        return avx2;
#endif
    return baseline;
}

} // namespace vrig
