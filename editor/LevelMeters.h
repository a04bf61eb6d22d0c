#pragma once
// Input and output level and the gain-reduction meters (stand-in face for
// now; it already keeps the latest readings).
#include "editor/PlaceholderDisplay.h"

namespace vrig
{

struct MeterReadings
{
    float inputPeak = 0.0f, outputPeak = 0.0f;            // linear
    float gateDb = 0.0f, compDb = 0.0f, limiterDb = 0.0f; // gain reduction
};

class LevelMeters : public PlaceholderDisplay
{
public:
    LevelMeters() : PlaceholderDisplay ("LevelMeters") {}

    void setReadings (const MeterReadings& newReadings) { readings = newReadings; }
    const MeterReadings& getReadings() const noexcept { return readings; }

private:
    MeterReadings readings;
};

} // namespace vrig
