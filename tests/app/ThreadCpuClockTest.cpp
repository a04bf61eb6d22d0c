// The thread CPU clock behind the renderer's CPU figure and the benchmark,
// and what the renderer prints when its output is not a terminal.
#include "ThreadCpuClock.h"

#include "support/RenderFolderTest.h"
#include "support/RenderProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{
// A fixed amount of work the optimiser cannot drop; its wall time is
// measured around it, so no bound depends on the machine's speed.
double spin (int rounds)
{
    volatile double sink = 0.0;
    for (int r = 0; r < rounds; ++r)
        for (int i = 0; i < 10000; ++i)
            sink = sink + std::sqrt ((double) i);
    return sink;
}

double wallSeconds()
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

TEST (ThreadCpuClock, CountsThisThreadsWorkAndNotItsSleep)
{
    const double wallStart = wallSeconds(), start = vrig::threadCpuSeconds();
    spin (5000);
    const double afterWork = vrig::threadCpuSeconds(), wallWork = wallSeconds() - wallStart;
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const double afterSleep = vrig::threadCpuSeconds();

    // The work's CPU time is there and at most its wall time (Windows counts
    // thread time in 15.6 ms ticks); the sleep's is next to nothing.
    const double tick = 0.016;
    EXPECT_GT (afterWork - start, 0.0);
    EXPECT_LT (afterWork - start, wallWork + tick);
    EXPECT_LT (afterSleep - afterWork, 0.05);
}

class RendererReport : public vrig::test::RenderFolderTest
{};

TEST_F (RendererReport, JsonCarriesTheCpuTimeAndAPipeGetsNoProgressBar)
{
    const auto run =
        vrig::test::runRenderer ({ "--demo-input", "4", "--json", file ("out.wav").getFullPathName() }, false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("[#")) << run.output;
    EXPECT_FALSE (run.output.contains ("%")) << run.output;

    const auto json = juce::JSON::parse (run.output.fromFirstOccurrenceOf ("{", true, false));
    EXPECT_GT ((double) json["cpu_seconds"], 0.0) << run.output;
    EXPECT_GT ((double) json["realtime_factor"], 0.0) << run.output;
}
