#pragma once
// The eight amp models. The amp head is one algorithm; every difference
// between the models is a number in this table.
#include "engine/AmpModelRows.h"

namespace vrig
{

constexpr int numAmpModels = 8;

// Compiled in and immutable; read through the accessors below, which clamp the index.
inline constexpr AmpModel ampModels[numAmpModels] = {
    ampModelRows::britPlexi(),     ampModelRows::brit800(),    ampModelRows::american51(), ampModelRows::rectoModern(),
    ampModelRows::markCPlusLead(), ampModelRows::svtClassic(), ampModelRows::flipTopB15(), ampModelRows::bass400(),
};

// Any index outside 0..7, negative ones included, selects "Brit 800".
const AmpModel& ampModelInfo (int index) noexcept;
const char* ampModelName (int index) noexcept;

} // namespace vrig
