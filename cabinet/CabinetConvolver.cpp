/*
 * Convolves a mono signal with several weighted kernels by splitting the work at block boundaries.
 * Within a block, each run of samples combines the tail computed earlier with a direct convolution
 * over the mixed head. When the block is full, its spectrum joins a circular delay line, the
 * kernels' later partitions are multiplied with the stored spectra, and the result becomes the
 * next block's tail. prepare() must come first, because it sizes the buffers that the other steps
 * use without checking. Callers using processRun() directly must run the block step whenever a
 * block completes.
 */
#include "cabinet/CabinetConvolver.h"

#include <algorithm>
#include <cmath>

namespace vrig
{
namespace
{
constexpr int B = CabinetConvolver::blockSize;
constexpr int stride = CabinetConvolver::binStride;
} // namespace

void CabinetConvolver::prepare (double fs)
{
    // The delay line covers 0.56 s plus two spare blocks. At 44.1 kHz that is 24696 / 128 = 192.9,
    // rounded up to 193, so 195 slots.
    slots = std::max (1, (int) std::ceil (fs * 0.56 / B) + 2);
    blockPair.assign (2 * B, 0.0f);
    tailOutput.assign (B, 0.0f);
    mixedHead.assign (B, 0.0f);
    delayRe.assign ((size_t) slots * stride, 0.0f);
    delayIm.assign ((size_t) slots * stride, 0.0f);
    work.assign (2 * B, 0.0f);
    timeSamples.assign (2 * B, 0.0f);
    for (auto* v : { &accRe, &accIm, &sourceRe, &sourceIm })
        v->assign (stride, 0.0f);
    reset();
}

// Clears the signal history but keeps the sources. The accumulators and scratch buffers are left
// alone, as the block step rewrites them before reading.
void CabinetConvolver::reset() noexcept
{
    std::fill (blockPair.begin(), blockPair.end(), 0.0f);
    std::fill (tailOutput.begin(), tailOutput.end(), 0.0f);
    std::fill (delayRe.begin(), delayRe.end(), 0.0f);
    std::fill (delayIm.begin(), delayIm.end(), 0.0f);
    delayIndex = 0;
    blockPosition = 0;
    recomputeMixedHead();
}

void CabinetConvolver::setSource (int index, const ImpulseKernel* kernel, float gain) noexcept
{
    // Only the pointer is kept, so the kernel must outlive its use here. An index out of range is
    // ignored.
    if (index >= 0 && index < maxSources)
        sources[index] = { kernel, gain };
}

void CabinetConvolver::recomputeMixedHead() noexcept
{
    std::fill (mixedHead.begin(), mixedHead.end(), 0.0f);
    headCount = 0;
    for (const auto& s : sources)
    {
        if (s.kernel == nullptr || s.gain == 0.0f || s.kernel->blockSize != B)
            continue;
        const float* h = s.kernel->head.data();
        for (int j = 0; j < B; ++j)
            mixedHead[(size_t) j] += s.gain * h[j];
        // Stays 0 when no source qualifies, so the head has no taps to run.
        headCount = B;
    }
}

int CabinetConvolver::processRun (const float* in, float* out, int n) noexcept
{
    // With 100 samples already in the block and n = 64, this takes 28. It is 0 when a full block
    // still awaits its block step.
    const int count = std::min (n, B - blockPosition);
    if (count <= 0)
        return 0;

    // Input first, so that in-place processing is safe.
    float* current = blockPair.data() + B + blockPosition;
    std::copy (in, in + count, current);

    float* __restrict y = out;
    const float* tail = tailOutput.data() + blockPosition;
    for (int i = 0; i < count; ++i)
        y[i] = tail[i];

    kernels->head (y, current, mixedHead.data(), headCount, count);

    blockPosition += count;
    return count;
}

void CabinetConvolver::multiplyAddPartitions (const ImpulseKernel& k, float gain) noexcept
{
    std::fill (sourceRe.begin(), sourceRe.end(), 0.0f);
    std::fill (sourceIm.begin(), sourceIm.end(), 0.0f);

    // Partition i meets the spectrum of the block i - 1 blocks before the
    // one just written.
    const int count = std::min (k.partitions, slots + 1);
    if (count > 1)
        kernels->multiplyAddRows (sourceRe.data(), sourceIm.data(), delayRe.data(), delayIm.data(), delayIndex, slots,
                                  k.partitionRe (1), k.partitionIm (1), count - 1, stride, stride);

    float* __restrict aRe = accRe.data();
    float* __restrict aIm = accIm.data();
    const float* __restrict sRe = sourceRe.data();
    const float* __restrict sIm = sourceIm.data();
    // The gain is applied to the finished sum, so changing it needs no new kernel spectra.
    for (int b = 0; b < stride; ++b)
    {
        aRe[b] += gain * sRe[b];
        aIm[b] += gain * sIm[b];
    }
}

void CabinetConvolver::runBlockStep() noexcept
{
    // Spectrum of [previous, current] into the delay line.
    const size_t row = (size_t) delayIndex * stride;
    fft.forward (blockPair.data(), delayRe.data() + row, delayIm.data() + row, work.data());

    // The current block becomes the previous one, which is why the transform has to come first.
    std::copy (blockPair.begin() + B, blockPair.end(), blockPair.begin());
    blockPosition = 0;
    std::fill (accRe.begin(), accRe.end(), 0.0f);
    std::fill (accIm.begin(), accIm.end(), 0.0f);

    bool contributed = false;
    for (const auto& s : sources)
    {
        if (s.kernel == nullptr || s.gain == 0.0f || s.kernel->blockSize != B || s.kernel->partitions < 2)
            continue;
        multiplyAddPartitions (*s.kernel, s.gain);
        contributed = true;
    }

    // Advances only after the sources are done, as they count back from the row just written.
    delayIndex = delayIndex + 1 == slots ? 0 : delayIndex + 1;

    if (contributed)
    {
        // Back to the time domain; overlap-save keeps the second half.
        fft.inverse (accRe.data(), accIm.data(), timeSamples.data(), work.data());
        const float scale = 1.0f / (2 * B);
        for (int k = 0; k < B; ++k)
            tailOutput[(size_t) k] = timeSamples[(size_t) (B + k)] * scale;
    }
    else
    {
        // Otherwise the last tail would repeat in every block.
        std::fill (tailOutput.begin(), tailOutput.end(), 0.0f);
    }

    recomputeMixedHead();
}

void CabinetConvolver::process (const float* in, float* out, int n) noexcept
{
    // From an empty block, n = 300 runs as 128, 128 and 44. Stepping as soon as a block fills
    // means each run takes at least one sample, so the loop ends.
    for (int done = 0; done < n;)
    {
        done += processRun (in + done, out + done, n - done);
        if (blockComplete())
            runBlockStep();
    }
}

} // namespace vrig
