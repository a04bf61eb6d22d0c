#include "cabinet/CabinetStage.h"
#include "engine/ToneEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vrig;

namespace
{
// Two seconds of a 220 Hz tone through an engine; returns the left channel
// of the last 100 ms.
std::vector<float> render (bool cabOn, bool unitKernel)
{
    constexpr double fs = 48000.0;
    constexpr int block = 96;
    ToneEngine engine (fs, block);
    EngineSettings s = engine.getSettings();
    s.cabOn = cabOn;
    engine.update (s);
    if (unitKernel)
        engine.getCabinet().installKernelNow (0, makeKernel ({ 1.0f }));
    engine.reset();

    std::vector<float> l (block), r (block), tail;
    float* ch[] = { l.data(), r.data() };
    const int blocks = (int) (2.0 * fs / block);
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < block; ++i)
            l[(size_t) i] = r[(size_t) i] =
                0.3f * (float) std::sin (2.0 * 3.141592653589793 * 220.0 * (b * block + i) / fs);
        engine.process (ch, 2, block);
        if (b >= blocks - (int) (0.1 * fs / block))
            tail.insert (tail.end(), l.begin(), l.end());
    }
    return tail;
}
} // namespace

TEST (CabinetInEngine, UnitKernelSoundsLikeTheCabinetSwitchedOff)
{
    // Whatever the stages around it do, a one-tap unit kernel with open
    // cut filters must leave the engine's output as it is without cabinet.
    const auto bypassed = render (false, false);
    const auto unit = render (true, true);
    float peak = 0.0f;
    for (size_t i = 0; i < unit.size(); ++i)
    {
        ASSERT_NEAR (unit[i], bypassed[i], 1e-4f) << i;
        peak = std::max (peak, std::fabs (bypassed[i]));
    }
    EXPECT_GT (peak, 0.01f);

    // With nothing installed the cabinet is silent.
    for (const float v : render (true, false))
        ASSERT_EQ (v, 0.0f);
}
