#pragma once
// Captures that come in several sizes, chosen by a size value from 0 (the
// smallest) to 1 (the full capture), as the capture format defines it:
//  - a container holds whole submodels, each chosen for the size values
//    below its maxSize (the first that fits, else the last);
//  - a slimmable WaveNet array plays with fewer channels: the first n of
//    each of its weight tensors, n picked from its allowed channel counts
//    by the size value's share of the list.
// Inside either, every model plays at its full size, as the format's
// players do (a container's submodel, a condition model).
#include "neural/NeuralBlueprint.h"

#include <string>
#include <vector>

namespace vrig
{

// The size values in (0, 1] at which what plays changes, ascending; empty
// when the capture has one size only.
std::vector<double> sizeBreakpoints (const NeuralBlueprint&);
inline bool isSlimmable (const NeuralBlueprint& b) { return ! sizeBreakpoints (b).empty(); }

// The plain network that plays at `size` (clamped to 0..1): no container
// and no slimmable array left in it, its weights sliced. Allocates. The
// blueprint must pass describeBlueprintProblem.
NeuralBlueprint blueprintAtSize (const NeuralBlueprint&, double size);

// What plays at `size`, in a few words for the capture row: "submodel 1 of
// 2", "2 of 3 channels"; "" for a capture with one size.
std::string describeSize (const NeuralBlueprint&, double size);

// Which of a container's submodels plays at `size`.
size_t submodelIndexAt (const NeuralBlueprint& container, double size);

// The channels each layer array of a slimmable WaveNet plays with at `size`.
std::vector<int> slimChannelsAt (const NeuralBlueprint& waveNet, double size);

// A slimmable WaveNet whose layers cannot be sliced (grouped convolutions or
// a head wider than one tap): it plays at its full size only.
bool canSlice (const NeuralBlueprint& waveNet);

} // namespace vrig
