#include "bench/BenchTimer.h"

#include <ctime>

namespace vrig::bench
{

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
}

Figure measure (const std::string& name, double sampleRate, int blockSize, double audioSeconds,
                const std::function<void (int)>& processBlock)
{
    const long warmUpBlocks = (long) (0.25 * sampleRate / blockSize) + 1;
    for (long b = 0; b < warmUpBlocks; ++b)
        processBlock (blockSize);

    const long blocks = (long) (audioSeconds * sampleRate / blockSize) + 1;
    const double start = threadCpuSeconds();
    for (long b = 0; b < blocks; ++b)
        processBlock (blockSize);
    const double cpu = threadCpuSeconds() - start;

    const double samples = (double) blocks * blockSize;
    Figure f;
    f.name = name;
    f.realTimeFactor = cpu > 0.0 ? (samples / sampleRate) / cpu : 0.0;
    f.nanosecondsPerSample = cpu * 1e9 / samples;
    return f;
}

std::vector<std::pair<std::string, StageBench>>& stageBenches()
{
    static std::vector<std::pair<std::string, StageBench>> benches;
    return benches;
}

StageBenchRegistration::StageBenchRegistration (const std::string& name, StageBench bench)
{
    stageBenches().emplace_back (name, std::move (bench));
}

} // namespace vrig::bench
