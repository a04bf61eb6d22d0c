/*
 * Splits an impulse into blocks of b taps, keeping the first as plain samples and storing each
 * later one as a row of spectrum bins.
 */
#include "cabinet/ImpulseKernel.h"

#include "cabinet/ComplexFft.h"

#include <algorithm>
#include <complex>

namespace vrig
{

std::unique_ptr<ImpulseKernel> makeKernel (const std::vector<float>& h, int blockSize)
{
    auto kernel = std::make_unique<ImpulseKernel>();
    const int b = ComplexFft<float>::sizeFor (std::max (blockSize, 1));
    const int taps = (int) h.size();
    const int stride = kernelBinStride (b);

    kernel->blockSize = b;
    kernel->length = taps;
    // Rounds up: 300 taps in blocks of 128 give 3 partitions, the head and two spectra. An empty
    // impulse still gets one, a silent head.
    kernel->partitions = std::max (1, (taps + b - 1) / b);
    kernel->head.assign ((size_t) b, 0.0f);
    std::copy (h.begin(), h.begin() + std::min (b, taps), kernel->head.begin());

    const size_t spectraSize = (size_t) (kernel->partitions - 1) * (size_t) stride;
    kernel->spectraRe.assign (spectraSize, 0.0f);
    kernel->spectraIm.assign (spectraSize, 0.0f);

    const ComplexFft<float> fft (2 * b);
    std::vector<std::complex<float>> work ((size_t) (2 * b));
    for (int k = 1; k < kernel->partitions; ++k)
    {
        // The transform ran in place, so the last spectrum must be cleared. The upper b entries
        // stay zero, which leaves room for a block's convolution without wrap-around.
        std::fill (work.begin(), work.end(), std::complex<float>());
        for (int i = 0; i < b && k * b + i < taps; ++i)
            work[(size_t) i] = { h[(size_t) (k * b + i)], 0.0f };
        fft.perform (work.data(), false);

        float* re = kernel->spectraRe.data() + (size_t) (k - 1) * (size_t) stride;
        float* im = kernel->spectraIm.data() + (size_t) (k - 1) * (size_t) stride;
        // The taps are real, so bins above b would only mirror these as conjugates.
        for (int j = 0; j <= b; ++j)
        {
            re[j] = work[(size_t) j].real();
            im[j] = work[(size_t) j].imag();
        }
    }
    return kernel;
}

} // namespace vrig
