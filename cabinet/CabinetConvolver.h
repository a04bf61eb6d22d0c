#pragma once
// Zero-latency convolution of one mono signal with up to four weighted
// kernels: the first 128 taps in the time domain, sample by sample, and
// everything after them by a uniformly partitioned FFT convolution over
// one frequency-domain delay line shared by all kernels. The part computed
// at the end of block m is played during block m + 1, exactly where taps
// 128 and beyond belong, so nothing is delayed.
#include "cabinet/ConvolutionKernels.h"
#include "cabinet/ImpulseKernel.h"
#include "cabinet/RealFft.h"

#include <vector>

namespace vrig
{

class CabinetConvolver
{
public:
    static constexpr int blockSize = 128;
    static constexpr int maxSources = 4;
    static constexpr int binStride = kernelBinStride (blockSize);

    struct Source
    {
        const ImpulseKernel* kernel = nullptr;
        float gain = 0.0f;
    };

    void prepare (double sampleRate);
    void reset() noexcept;

    // Sources take effect for the tail at the next block step and for the
    // head once the mixed head is recomputed.
    void setSource (int index, const ImpulseKernel* kernel, float gain) noexcept;
    void recomputeMixedHead() noexcept;

    // Convolves up to n samples, stopping at the end of the current block;
    // returns how many were consumed. in and out may be the same buffer.
    int processRun (const float* in, float* out, int n) noexcept;
    bool blockComplete() const noexcept { return blockPosition == blockSize; }
    // After a completed block: its spectrum enters the delay line and the
    // tail for the next block is computed from the current sources.
    void runBlockStep() noexcept;

    // Whole buffer with the sources left as they are.
    void process (const float* in, float* out, int n) noexcept;

    int delayLineSlots() const noexcept { return slots; }

    // The widest inner loops the processor runs unless told otherwise.
    void useKernels (const ConvolutionKernels& k) noexcept { kernels = &k; }

private:
    void multiplyAddPartitions (const ImpulseKernel&, float gain) noexcept;

    const ConvolutionKernels* kernels = &widestConvolutionKernels();
    int slots = 1;
    int delayIndex = 0;
    int blockPosition = 0;
    int headCount = 0;

    RealFft fft { 2 * blockSize };
    // The previous and the current block side by side: the head reads its
    // history from here and the block step transforms it as it stands.
    std::vector<float> blockPair;
    std::vector<float> tailOutput, mixedHead;
    std::vector<float> delayRe, delayIm; // slots rows of binStride
    std::vector<float> work, timeSamples;
    std::vector<float> accRe, accIm, sourceRe, sourceIm;
    Source sources[maxSources];
};

} // namespace vrig
