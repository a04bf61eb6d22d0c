#pragma once
// Figures of the editor window, measured off screen.
#include "bench/BenchTimer.h"

#include <vector>

namespace vrig::bench
{

std::vector<Figure> editorFigures();

} // namespace vrig::bench
