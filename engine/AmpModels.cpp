#include "engine/AmpModels.h"

namespace vrig
{

const AmpModel& ampModelInfo (int index) noexcept
{
    // Read as unsigned, a negative index is as out of range as a large one.
    return ampModels[(unsigned) index < (unsigned) numAmpModels ? index : 1];
}

const char* ampModelName (int index) noexcept { return ampModelInfo (index).name; }

} // namespace vrig
