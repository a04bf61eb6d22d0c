/*
 * Times a block callback on the calling thread's CPU clock and turns the outcome into a Figure,
 * which formatFigure prints as one line of text. Extra figures wait in one process-wide list until
 * they are taken, and named benchmarks sit in another, filled by registration objects as they are
 * constructed.
 */
#include "bench/BenchTimer.h"

#include <cstdio>
#include <utility>

namespace vrig::bench
{

Figure measure (const std::string& name, double sampleRate, int blockSize, double audioSeconds,
                const std::function<void (int)>& processBlock)
{
    // Truncating and adding one gives at least one block: at 48 kHz and 128 samples, 93.75 becomes
    // 94.
    const long warmUpBlocks = (long) (0.25 * sampleRate / blockSize) + 1;
    for (long b = 0; b < warmUpBlocks; ++b)
        processBlock (blockSize);

    const long blocks = (long) (audioSeconds * sampleRate / blockSize) + 1;
    const double start = threadCpuSeconds();
    for (long b = 0; b < blocks; ++b)
        processBlock (blockSize);
    const double cpu = threadCpuSeconds() - start;

    // Counts the whole blocks that ran, not audioSeconds: 10 s at 48 kHz in blocks of 128 is 3751
    // blocks, 480128 samples.
    const double samples = (double) blocks * blockSize;
    Figure f;
    f.name = name;
    f.realTimeFactor = cpu > 0.0 ? (samples / sampleRate) / cpu : 0.0;
    f.nanosecondsPerSample = cpu * 1e9 / samples;
    return f;
}

namespace
{
std::vector<Figure>& recorded()
{
    static std::vector<Figure> figures;
    return figures;
}
} // namespace

void recordFigure (Figure figure) { recorded().push_back (std::move (figure)); }

std::vector<Figure> takeRecordedFigures() { return std::exchange (recorded(), {}); }

std::string formatFigure (const Figure& f)
{
    char line[256];
    if (f.milliseconds > 0.0)
        std::snprintf (line, sizeof (line), "%-44s %10.1f ms", f.name.c_str(), f.milliseconds);
    else
        std::snprintf (line, sizeof (line), "%-44s %10.1f x real time  %8.2f ns/sample", f.name.c_str(),
                       f.realTimeFactor, f.nanosecondsPerSample);
    std::string text = line;
    if (! f.note.empty())
        text += "  (" + f.note + ")";
    return text;
}

std::vector<std::pair<std::string, StageBench>>& stageBenches()
{
    // Built on the first call, so registrations in other source files can add to it during static
    // initialisation, whichever file comes first.
    static std::vector<std::pair<std::string, StageBench>> benches;
    return benches;
}

StageBenchRegistration::StageBenchRegistration (const std::string& name, StageBench bench)
{
    stageBenches().emplace_back (name, std::move (bench));
}

} // namespace vrig::bench
