#pragma once
// The sizes a loaded capture is prepared to play at. Every network a
// capture in several sizes can play is built and warmed up when it loads,
// so moving the size only picks another one (see CaptureModel): the swap is
// immediate and the same on every run, offline renders included, and
// nothing is built while the capture plays. That costs little for the
// captures the trainer makes (A2's small network is a tenth of the full
// one's warm-up), but a file may offer many sizes: beyond the budget below
// it plays at its full size only.
#include "neural/NeuralNetwork.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace vrig
{

struct CaptureSizePlan
{
    // Ascending, in (0, 1]: network k plays for the size values from
    // breakpoints[k - 1] (0 for the first) up to, not including,
    // breakpoints[k]. Empty for a capture of one size.
    std::vector<double> breakpoints;
    // A size value inside each network's range, the smallest network first.
    std::vector<double> sizes;

    size_t count() const noexcept { return sizes.size(); }
};

// At most this many networks are prepared, as many as a container may hold.
constexpr size_t maxPreparedSizes = (size_t) NeuralLimits::maxSubmodels;

// The blueprint must pass describeBlueprintProblem. A capture whose networks
// are more than maxPreparedSizes, or would take more to warm up together
// than one capture may (NeuralLimits::maxWarmUpMultiplyAdds), gets the plan
// of its full size alone.
CaptureSizePlan planCaptureSizes (const NeuralBlueprint&);

// The plan's networks, the smallest first, built for CaptureModel. Allocates.
std::vector<std::unique_ptr<NeuralNetwork>> buildPlannedNetworks (const NeuralBlueprint&, const CaptureSizePlan&,
                                                                  const NeuralKernels& = widestNeuralKernels());

// Which of the plan's networks plays at `size`: the number of breakpoints
// at or below it. Lock-free and without allocation.
size_t sizeIndexAt (const std::vector<double>& breakpoints, double size) noexcept;

} // namespace vrig
