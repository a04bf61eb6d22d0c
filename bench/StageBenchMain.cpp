// Stage benchmarks alone, without the plug-in shell.
#include "bench/BenchTimer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Runs the registered benchmarks in list order, each with the same number of seconds.
int main (int argc, char** argv)
{
    double seconds = 10.0;
    // --only NAME: just the benchmarks whose name contains NAME.
    const char* only = "";
    // Stopping one short of the end guarantees a value after each option; an option given last is
    // ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--seconds") == 0)
            seconds = std::atof (argv[i + 1]);
        else if (std::strcmp (argv[i], "--only") == 0)
            only = argv[i + 1];

    for (auto& [name, bench] : vrig::bench::stageBenches())
    {
        if (name.find (only) == std::string::npos)
            continue;
        const auto figure = bench (seconds);
        // Emptied after each run, so extras print above their own benchmark and do not carry over
        // to the next.
        for (const auto& extra : vrig::bench::takeRecordedFigures())
            std::printf ("%s\n", vrig::bench::formatFigure (extra).c_str());
        std::printf ("%s\n", vrig::bench::formatFigure (figure).c_str());
    }
    return 0;
}
