#pragma once
// Tempo-synced delay lengths. The names are the choice texts of the delay's
// sync parameter, so the table and the parameter always agree.
#include <algorithm>
#include <array>

namespace vrig
{

struct SyncDivision
{
    const char* name;
    double beats; // quarter-note beats; row 0 uses the free delay time
};

inline constexpr std::array<SyncDivision, 14> syncDivisions { {
    { "Free", 0.0 },
    { "1/32", 0.125 },
    { "1/16T", 1.0 / 6.0 },
    { "1/16", 0.25 },
    { "1/16D", 0.375 },
    { "1/8T", 1.0 / 3.0 },
    { "1/8", 0.5 },
    { "1/8D", 0.75 },
    { "1/4T", 2.0 / 3.0 },
    { "1/4", 1.0 },
    { "1/4D", 1.5 },
    { "1/2", 2.0 },
    { "1/2D", 3.0 },
    { "1 Bar", 4.0 },
} };

inline constexpr int numSyncDivisions = (int) syncDivisions.size();

inline const SyncDivision& syncDivision (int row) noexcept
{
    return syncDivisions[(size_t) std::clamp (row, 0, numSyncDivisions - 1)];
}

} // namespace vrig
