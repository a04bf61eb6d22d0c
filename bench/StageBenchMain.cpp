// Stage benchmarks alone, without the plug-in shell.
#include "bench/BenchTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    double seconds = 10.0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::atof (argv[i + 1]);

    for (auto& [name, bench] : vrig::bench::stageBenches())
    {
        const auto f = bench (seconds);
        std::printf ("%-40s %10.1f x real time  %8.2f ns/sample\n", f.name.c_str(), f.realTimeFactor, f.nanosecondsPerSample);
    }
    return 0;
}
