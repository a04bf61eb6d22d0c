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
// Work the optimiser cannot drop, for about the given wall time.
double spin (double seconds)
{
    volatile double sink = 0.0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (std::chrono::steady_clock::now() < end)
        for (int i = 0; i < 10000; ++i)
            sink = sink + std::sqrt ((double) i);
    return sink;
}
} // namespace

TEST (ThreadCpuClock, CountsThisThreadsWorkAndNotItsSleep)
{
    const double start = vrig::threadCpuSeconds();
    spin (0.3);
    const double afterWork = vrig::threadCpuSeconds();
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    const double afterSleep = vrig::threadCpuSeconds();

    // Generous bounds: other processes may share the cores.
    EXPECT_GT (afterWork - start, 0.02);
    EXPECT_LT (afterWork - start, 0.6);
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
