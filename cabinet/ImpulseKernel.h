#pragma once
// An impulse response cut for the zero-latency convolution: the first
// block of taps for the time-domain head, and the spectra of every later
// block for the partitioned frequency-domain tail. Built on the builder
// thread, handed to the audio thread whole, never modified afterwards.
#include <memory>
#include <vector>

namespace vrig
{

// Bins 0..B of a 2B-point FFT, padded to a multiple of four floats so that
// the spectral multiply-add runs in whole vectors over every partition.
constexpr int kernelBinStride (int blockSize) noexcept { return (blockSize + 1 + 3) & ~3; }

struct ImpulseKernel
{
    int blockSize = 128;
    int partitions = 1;                      // max(1, ceil(length / blockSize))
    int length = 0;                          // taps of the impulse response
    std::vector<float> head;                 // taps 0..B-1, zero-padded
    std::vector<float> spectraRe, spectraIm; // partition k >= 1 at row k-1, kernelBinStride floats per row

    const float* partitionRe (int k) const noexcept
    {
        return spectraRe.data() + (size_t) (k - 1) * (size_t) kernelBinStride (blockSize);
    }
    const float* partitionIm (int k) const noexcept
    {
        return spectraIm.data() + (size_t) (k - 1) * (size_t) kernelBinStride (blockSize);
    }
};

// blockSize is rounded up to a power of two.
std::unique_ptr<ImpulseKernel> makeKernel (const std::vector<float>& impulse, int blockSize = 128);

} // namespace vrig
