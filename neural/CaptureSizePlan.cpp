/*
 * Turns a capture's breakpoints into the networks to build, and a size value into the index of one
 * of them. Planning costs each range through blueprintAtSize, building runs over the same sizes in
 * the same order, and sizeIndexAt relies on that order, so index k means the same network
 * throughout.
 */
#include "neural/CaptureSizePlan.h"

#include "neural/CaptureSizes.h"

#include <algorithm>
#include <cmath>

namespace vrig
{

CaptureSizePlan planCaptureSizes (const NeuralBlueprint& blueprint)
{
    const CaptureSizePlan fullOnly { {}, { 1.0 } };
    auto breakpoints = sizeBreakpoints (blueprint);
    if (breakpoints.empty() || breakpoints.size() + 1 > maxPreparedSizes)
        return fullOnly;

    // The middle of each range stands for it, clear of the breakpoints'
    // rounding; a last range that is the single value 1 stands for itself.
    CaptureSizePlan plan { std::move (breakpoints), {} };
    double warmUp = 0.0, from = 0.0;
    for (size_t k = 0; k <= plan.breakpoints.size(); ++k)
    {
        const double to = k < plan.breakpoints.size() ? plan.breakpoints[k] : 1.0;
        // With one breakpoint at 0.5 the sizes become 0.25 and 0.75.
        plan.sizes.push_back (0.5 * (from + to));
        const auto plays = blueprintAtSize (blueprint, plan.sizes.back());
        warmUp += multiplyAddsPerSample (plays) * (double) prewarmSamples (plays);
        from = to;
    }
    return warmUp <= NeuralLimits::maxWarmUpMultiplyAdds ? plan : fullOnly;
}

std::vector<std::unique_ptr<NeuralNetwork>>
buildPlannedNetworks (const NeuralBlueprint& blueprint, const CaptureSizePlan& plan, const NeuralKernels& kernels)
{
    std::vector<std::unique_ptr<NeuralNetwork>> networks;
    for (const double size : plan.sizes)
        networks.push_back (buildNeuralNetwork (blueprint, size, kernels));
    return networks;
}

size_t sizeIndexAt (const std::vector<double>& breakpoints, double size) noexcept
{
    // NaN or infinity picks the last network, the full size, as clampSize does. A size equal to a
    // breakpoint belongs to the range above: with { 0.5 }, 0.5 gives 1.
    if (! std::isfinite (size))
        return breakpoints.size();
    return (size_t) (std::upper_bound (breakpoints.begin(), breakpoints.end(), size) - breakpoints.begin());
}

} // namespace vrig
