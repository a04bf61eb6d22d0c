#pragma once
// What a session of many instances costs: the memory one prepared instance
// holds and the CPU of sixteen running side by side in one process.
#include <string>
#include <vector>

namespace vrig::bench
{

// Lines ready to print, each "name  value  (note)".
std::vector<std::string> instanceFigures (double audioSeconds);

} // namespace vrig::bench
