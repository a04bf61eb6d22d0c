#pragma once
// Shared timing for the benchmarks: figures are real-time factors, audio
// seconds processed per CPU second of the calling thread.
#include "app/ThreadCpuClock.h"

#include <functional>
#include <string>
#include <vector>

namespace vrig::bench
{

struct Figure
{
    std::string name;
    double realTimeFactor = 0.0;
    double nanosecondsPerSample = 0.0;
    // One-off costs (a build, a load) are given in milliseconds instead.
    double milliseconds = 0.0;
    std::string note;
};

// A stage benchmark that measures more than one figure reports the others
// here; they are listed before the figure it returns.
void recordFigure (Figure figure);
std::vector<Figure> takeRecordedFigures();

std::string formatFigure (const Figure& f);

using vrig::threadCpuSeconds;

// Calls processBlock(blockSize) until audioSeconds of audio at sampleRate
// went through, after a short warm-up, and returns the figure.
Figure measure (const std::string& name, double sampleRate, int blockSize, double audioSeconds,
                const std::function<void (int)>& processBlock);

// Stage benchmarks register themselves at start-up so that a stage's
// benchmark lives beside nothing but itself.
using StageBench = std::function<Figure (double audioSeconds)>;
std::vector<std::pair<std::string, StageBench>>& stageBenches();

struct StageBenchRegistration
{
    StageBenchRegistration (const std::string& name, StageBench bench);
};

} // namespace vrig::bench
