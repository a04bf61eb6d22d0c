#pragma once
// The sixteen factory presets, the host's programs. A preset is a list of
// values on top of the parameter defaults plus an optional chain order.
#include <string>
#include <utility>
#include <vector>

namespace vrig
{

struct FactoryPreset
{
    std::string name;
    std::string category;                              // "Guitar" or "Bass"
    std::vector<std::pair<std::string, float>> values; // parameter ID, value in real units, applied in order
    std::string order;                                 // text form; empty means the default order
};

// Built once on first use and shared by every instance; the index is the
// program number.
const std::vector<FactoryPreset>& factoryPresets();

} // namespace vrig
