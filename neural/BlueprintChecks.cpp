// describeBlueprintProblem: every size, link and cost of a blueprint is
// checked here, so that the networks may build from it without checking.
#include "neural/CaptureSizes.h"
#include "neural/NeuralBlueprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vrig
{
namespace
{
// Both ends count as inside, so a range written as 1..max in a message accepts 1 and max
// themselves.
bool inRange (int value, int low, int high) noexcept { return value >= low && value <= high; }
std::string str (long long v) { return std::to_string (v); }
const std::string channelRange = "1.." + str (NeuralLimits::maxChannels);

// Returns a phrase without a subject ("has 4 groups in its ...") because the caller puts the name
// of the array or model before it. An empty string means no problem, here and in the other checks.
std::string groupsProblem (const char* what, int groups, int inputs, int outputs)
{
    // The test for groups below 1 must stay first: it ends the condition before a remainder by
    // zero is taken. With 4 groups, 8 inputs and 6 outputs, 8 % 4 is 0 but 6 % 4 is 2, so the
    // layout is refused.
    if (groups < 1 || inputs % groups != 0 || outputs % groups != 0)
        return "has " + str (groups) + " groups in its " + std::string (what) + ", which do not divide its "
            + str (inputs) + " inputs and " + str (outputs) + " outputs";
    return {};
}

// Checks an activation against the number of rows it runs on. The slope count matters only to the
// PReLU and LeakyReLU kinds, which need one slope or one for each row, so an empty list is refused
// for them. The values of the slopes and the four settings must be finite for every kind, even
// where the kind may not use them.
std::string activationProblem (const NeuralActivation& a, int rows)
{
    const auto slopes = (int) a.slopes.size();
    if ((a.kind == ActivationKind::pRelu || a.kind == ActivationKind::leakyRelu) && slopes != 1 && slopes != rows)
        return "has a PReLU of " + str (slopes) + " slopes for " + str (rows) + " channels";
    for (float v : a.slopes)
        if (! std::isfinite (v))
            return "has an activation slope that is not finite";
    for (float v : { a.minValue, a.maxValue, a.minSlope, a.maxSlope })
        if (! std::isfinite (v))
            return "has an activation setting that is not finite";
    return {};
}

std::string filmProblem (const char* name, const FilmBlueprint& f, int condition, int rows)
{
    // A modulation that is switched off passes whatever its group count holds, so its other fields
    // mean nothing until active is set.
    if (! f.active)
        return {};
    // A modulation with a shift gives two values per row, otherwise one. For 8 rows with a shift
    // the outputs are 16, and both the condition size and 16 must divide by the groups.
    return groupsProblem (name, f.groups, condition, (f.shift ? 2 : 1) * rows);
}

// Checks one array on its own; how it joins its neighbours and the condition is left to
// waveNetProblem. The order matters: the plain sizes come first, so that the remainders and
// doublings further down work on positive numbers of at most maxChannels.
std::string layerArrayProblem (const WaveNetLayerArrayBlueprint& a)
{
    // All six sizes are checked even where a feature is off, so head1x1Outputs needs a valid value
    // in an array without a head 1x1 too.
    for (int size : { a.inputSize, a.conditionSize, a.channels, a.bottleneck, a.headSize, a.head1x1Outputs })
        if (! inRange (size, 1, NeuralLimits::maxChannels))
            return "has a size outside " + channelRange;
    if (a.layers.empty() || (int) a.layers.size() > NeuralLimits::maxLayers)
        return "needs 1 to " + str (NeuralLimits::maxLayers) + " layers";
    if (! inRange (a.headKernelSize, 1, NeuralLimits::maxKernelSize))
        return "has a head kernel size outside 1.." + str (NeuralLimits::maxKernelSize);
    if (! inRange (a.headDilation, 1, NeuralLimits::maxDilation))
        return "has a head dilation outside 1.." + str (NeuralLimits::maxDilation);
    // Only a layer 1x1 can turn bottleneck rows into channel rows. Without one the two counts must
    // be equal, and slicedSizesProblem relies on this when it takes the sliced channel count as
    // the bottleneck.
    if (! a.layer1x1 && a.bottleneck != a.channels)
        return "has a bottleneck of " + str (a.bottleneck) + " but no layer 1x1 to bring it back to " + str (a.channels)
            + " channels";
    // These two tests are needed because filmProblem looks at groups and sizes only and would
    // accept a modulation of a stage that is absent.
    if (a.layer1x1PostFilm.active && ! a.layer1x1)
        return "modulates a layer 1x1 it does not have";
    if (a.head1x1PostFilm.active && ! a.head1x1)
        return "modulates a head 1x1 it does not have";
    // These checks do not depend on a single layer, so they run once per array. The whole list of
    // results is built before the loop starts, and the first one that is not empty is returned; an
    // optional stage that is off puts an empty string in its place.
    const int b = a.bottleneck, c = a.channels, condition = a.conditionSize;
    for (const auto& problem :
         { a.layer1x1 ? groupsProblem ("layer 1x1", a.layer1x1Groups, b, c) : std::string(),
           a.head1x1 ? groupsProblem ("head 1x1", a.head1x1Groups, b, a.head1x1Outputs) : std::string(),
           filmProblem ("conv_pre_film", a.convPreFilm, condition, c),
           filmProblem ("input_mixin_pre_film", a.mixinPreFilm, condition, condition),
           filmProblem ("activation_post_film", a.activationPostFilm, condition, b),
           filmProblem ("layer1x1_post_film", a.layer1x1PostFilm, condition, c),
           filmProblem ("head1x1_post_film", a.head1x1PostFilm, condition, a.head1x1Outputs) })
        if (! problem.empty())
            return problem;
    // Kernel, dilation, gating and activation belong to each layer, so whatever depends on them is
    // checked layer by layer.
    for (const auto& layer : a.layers)
    {
        if (! inRange (layer.kernelSize, 1, NeuralLimits::maxKernelSize))
            return "has a kernel size outside 1.." + str (NeuralLimits::maxKernelSize);
        if (! inRange (layer.dilation, 1, NeuralLimits::maxDilation))
            return "has a dilation outside 1.." + str (NeuralLimits::maxDilation);
        // The rows the convolution and mix-in produce depend on the layer, while the activations
        // are checked against the bottleneck b. The secondary activation counts only in a gated
        // layer; in others its contents are ignored.
        const int z = a.zRows (layer);
        for (const auto& problem :
             { groupsProblem ("dilated convolution", a.inputGroups, c, z),
               groupsProblem ("mix-in", a.mixinGroups, condition, z),
               filmProblem ("conv_post_film", a.convPostFilm, condition, z),
               filmProblem ("input_mixin_post_film", a.mixinPostFilm, condition, z),
               filmProblem ("activation_pre_film", a.activationPreFilm, condition, z),
               activationProblem (layer.activation, b),
               layer.gating != GatingMode::none ? activationProblem (layer.secondary, b) : std::string() })
            if (! problem.empty())
                return problem;
    }
    // The allowed counts must start at 1 or more, rise strictly and end at the full channel count,
    // so each lies in 1..channels. For 8 channels, 3, 6, 8 passes, 4, 4, 8 fails on the duplicate
    // and 3, 6 fails because it stops short. An empty list means the array is not slimmable.
    const auto& slim = a.slimChannels;
    for (size_t i = 0; i < slim.size(); ++i)
        if (slim[i] < 1 || (i > 0 && slim[i] <= slim[i - 1]))
            return "allows channel counts that do not rise from 1";
    if (! slim.empty() && slim.back() != a.channels)
        return "allows at most " + str (slim.back()) + " of its " + str (a.channels) + " channels";
    return {};
}

// Declared early because the checks call each other in a circle: sizeProblem reaches the WaveNet
// and container checks, which call it again for the models inside them.
std::string sizeProblem (const NeuralBlueprint&, int depth);

// What slicing may break, for each channel count each slimmable array
// allows (the rest of a layout only shrinks): the groups of its modulations,
// per-channel PReLU slopes, and a head 1x1 that must match the array before.
std::string slicedSizesProblem (const NeuralBlueprint& blueprint)
{
    for (size_t i = 0; i < blueprint.layerArrays.size(); ++i)
    {
        const auto& a = blueprint.layerArrays[i];
        for (int c : a.slimChannels)
        {
            // The bottleneck shrinks in proportion, rounded down but never below 1. With a
            // bottleneck of 4 in 8 channels, 3 channels give 4 * 3 / 8 = 1, and 1 channel gives 0,
            // raised to 1. The division relies on layerArrayProblem having refused zero channels.
            const int b = a.layer1x1 ? std::max (1, a.bottleneck * c / a.channels) : c, condition = a.conditionSize;
            std::string problem;
            for (const auto& layer : a.layers)
            {
                // A gated layer needs twice the bottleneck rows before its activation, so the
                // groups of the modulations there must divide the doubled count.
                const int z = layer.gating == GatingMode::none ? b : 2 * b;
                // The loops run on after a failure, but the test for an empty problem keeps the
                // first one found.
                for (auto p :
                     { filmProblem ("conv_pre_film", a.convPreFilm, condition, c),
                       filmProblem ("conv_post_film", a.convPostFilm, condition, z),
                       filmProblem ("input_mixin_post_film", a.mixinPostFilm, condition, z),
                       filmProblem ("activation_pre_film", a.activationPreFilm, condition, z),
                       filmProblem ("activation_post_film", a.activationPostFilm, condition, b),
                       a.layer1x1 ? filmProblem ("layer1x1_post_film", a.layer1x1PostFilm, condition, c)
                                  : std::string(),
                       activationProblem (layer.activation, b),
                       layer.gating != GatingMode::none ? activationProblem (layer.secondary, b) : std::string() })
                    if (problem.empty())
                        problem = p;
            }
            // Its head sum starts from the array before, whose head gives c.
            const int headInputs = a.head1x1 ? a.head1x1Outputs : b;
            // The output count of a head 1x1 stays fixed while the channels shrink. With 8 outputs
            // it fits at 8 channels, but at 4 it would add 8 channels to a head of 4 and is
            // refused. The first array has no head before it and is exempt.
            if (problem.empty() && i > 0 && headInputs != c)
                problem = "adds " + str (headInputs) + " channels to a head of " + str (c);
            if (! problem.empty())
                return "at " + str (c) + " channels its layer array " + str ((long long) i + 1) + " " + problem;
        }
    }
    return {};
}

// Walks the network in the order data flows: condition model, layer arrays, then the head network.
// Each part is checked alone before its sizes are compared with the next, and prewarmSamples and
// slicedSizesProblem run only once all these sizes are known to be in range.
std::string waveNetProblem (const NeuralBlueprint& blueprint, int depth)
{
    const auto& arrays = blueprint.layerArrays;
    if (arrays.empty() || (int) arrays.size() > NeuralLimits::maxLayerArrays)
        return "a WaveNet needs 1 to " + str (NeuralLimits::maxLayerArrays) + " layer arrays";
    if (blueprint.conditionModel.size() > 1)
        return "it has more than one condition model";
    // Without a condition model one channel of condition arrives. With one, its output count
    // replaces the 1, and it is asked for only after the model has passed its own checks.
    int conditionSize = 1;
    for (const auto& condition : blueprint.conditionModel)
    {
        if (auto problem = sizeProblem (condition, depth + 1); ! problem.empty())
            return "its condition model: " + problem;
        // The rates are compared exactly. That holds for captures read from text because setRate
        // writes the same value into every nested model before this runs.
        if (condition.sampleRate != blueprint.sampleRate)
            return "its condition model was trained at another sample rate";
        conditionSize = outputCount (condition);
    }
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        const auto& a = arrays[i];
        const std::string which = "its layer array " + str ((long long) i + 1) + " ";
        if (auto problem = layerArrayProblem (a); ! problem.empty())
            return which + problem;
        if (a.conditionSize != conditionSize)
            return which + "takes a condition of " + str (a.conditionSize) + " channels where " + str (conditionSize)
                + " arrive";
        // The first array reads one channel and each later one the channels of the array before.
        // After an array of 16 channels, the next must have an input size of 16, whatever its own
        // channel count.
        const int expectedInput = i == 0 ? 1 : arrays[i - 1].channels;
        if (a.inputSize != expectedInput)
            return which + "takes " + str (a.inputSize) + " inputs where " + str (expectedInput) + " arrive";
        // The head of the previous array feeds the head sum of this one, so its size must equal
        // both the channels and the head inputs here.
        if (i > 0 && (arrays[i - 1].headSize != a.channels || arrays[i - 1].headSize != a.headInputs()))
            return which + "has " + str (a.channels) + " channels and a head of " + str (a.headInputs())
                + " but the head before it gives " + str (arrays[i - 1].headSize);
    }
    const auto& head = blueprint.postHead;
    if (! head.kernelSizes.empty())
    {
        if (! inRange (head.channels, 1, NeuralLimits::maxChannels)
            || ! inRange (head.outputs, 1, NeuralLimits::maxChannels))
            return "its head has a size outside " + channelRange;
        if ((int) head.kernelSizes.size() > NeuralLimits::maxLayers)
            return "its head has too many layers";
        for (int k : head.kernelSizes)
            if (! inRange (k, 1, NeuralLimits::maxKernelSize))
                return "its head has a kernel size outside 1.." + str (NeuralLimits::maxKernelSize);
        // One activation setting serves two widths, the head size of the last array and the
        // channels of the head network. A single slope fits both; 8 slopes fit a head size of 8
        // but fail if the head network has 16 channels.
        for (int rows : { arrays.back().headSize, head.channels })
            if (auto problem = activationProblem (head.activation, rows); ! problem.empty())
                return "its head " + problem;
    }
    if (prewarmSamples (blueprint) > NeuralLimits::maxPrewarmSamples)
        return "its receptive field is too long";

    // One slimmable array is enough to make the whole network slimmable. The ban on a head network
    // holds at any depth, while the sliced sizes are looked at only at depth 0.
    bool slimmable = false;
    for (const auto& a : arrays)
        slimmable = slimmable || ! a.slimChannels.empty();
    if (slimmable && ! head.kernelSizes.empty())
        return "it is slimmable and has a head network, which the format does not allow";
    // Only a capture's own WaveNet plays at other sizes; models inside it play at their full size.
    return slimmable && depth == 0 && canSlice (blueprint) ? slicedSizesProblem (blueprint) : std::string();
}

// The submodels must be in strictly rising order of maxSize and the last must reach at least 1.0,
// so 0.5, 1.0 passes and 0.5, 0.5 does not. Each must also stand as a model of its own, with one
// output and the container's sample rate.
std::string containerProblem (const NeuralBlueprint& blueprint, int depth)
{
    const auto& submodels = blueprint.submodels;
    if (submodels.empty() || (int) submodels.size() > NeuralLimits::maxSubmodels)
        return "a container needs 1 to " + str (NeuralLimits::maxSubmodels) + " submodels";
    for (size_t i = 0; i < submodels.size(); ++i)
    {
        const auto& s = submodels[i];
        const std::string which = "its submodel " + str ((long long) i + 1);
        // The finite test is needed beside the comparison: a NaN compares false with everything,
        // so it would slip through the order check.
        if (! std::isfinite (s.maxSize) || (i > 0 && s.maxSize <= submodels[i - 1].maxSize))
            return which + " is out of order (sizes must rise)";
        if (auto problem = sizeProblem (s.model, depth + 1); ! problem.empty())
            return which + ": " + problem;
        if (s.model.sampleRate != blueprint.sampleRate)
            return which + " was trained at another sample rate";
        if (outputCount (s.model) != 1)
            return which + " gives " + str (outputCount (s.model)) + " outputs (only 1 is supported)";
    }
    if (submodels.back().maxSize < 1.0)
        return "its submodels do not reach the full size";
    return {};
}

std::string architectureProblem (const NeuralBlueprint& blueprint, int depth)
{
    // There is no default case; a value outside the enum falls through to the message at the end
    // and is refused.
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetProblem (blueprint, depth);
        case NeuralArchitecture::container: return containerProblem (blueprint, depth);
        case NeuralArchitecture::lstm:
            if (! inRange (blueprint.lstmLayers, 1, NeuralLimits::maxLayers))
                return "an LSTM needs 1 to " + str (NeuralLimits::maxLayers) + " layers";
            if (blueprint.lstmInputSize != 1)
                return "it has an LSTM input size of " + str (blueprint.lstmInputSize) + " (only 1 is supported)";
            if (! inRange (blueprint.lstmHiddenSize, 1, NeuralLimits::maxChannels))
                return "it has an LSTM hidden size outside " + channelRange;
            return {};
        // The groups are checked against one input channel, and 1 % groups is 0 only for 1 group.
        // A ConvNet with 2 or more groups is therefore refused whatever its channel count.
        case NeuralArchitecture::convNet:
            if (! inRange (blueprint.convChannels, 1, NeuralLimits::maxChannels))
                return "it has a ConvNet channel count outside " + channelRange;
            if (blueprint.convDilations.empty() || (int) blueprint.convDilations.size() > NeuralLimits::maxLayers)
                return "a ConvNet needs 1 to " + str (NeuralLimits::maxLayers) + " blocks";
            for (int d : blueprint.convDilations)
                if (! inRange (d, 1, NeuralLimits::maxDilation))
                    return "it has a ConvNet dilation outside 1.." + str (NeuralLimits::maxDilation);
            // Its first block reads the one input channel.
            if (auto problem = groupsProblem ("ConvNet", blueprint.convGroups, 1, blueprint.convChannels);
                ! problem.empty())
                return "it " + problem;
            if (auto problem = activationProblem (blueprint.convActivation, blueprint.convChannels); ! problem.empty())
                return "it " + problem;
            return {};
        case NeuralArchitecture::linear:
            if (! inRange (blueprint.linearReceptiveField, 1, NeuralLimits::maxPrewarmSamples))
                return "it has a Linear receptive field outside 1.." + str (NeuralLimits::maxPrewarmSamples);
            return {};
    }
    return "an unknown architecture";
}

std::string sizeProblem (const NeuralBlueprint& blueprint, int depth)
{
    // Tested before anything recurses, so a deep chain of models ends here instead of using up the
    // stack.
    if (depth > NeuralLimits::maxNesting)
        return "its models are nested too deeply";
    if (auto problem = architectureProblem (blueprint, depth); ! problem.empty())
        return problem;
    // The field outputChannels is checked only for LSTM, ConvNet and Linear. The capture reader
    // does not fill it for the other two, whose outputs follow from their layout or submodels.
    if (blueprint.architecture != NeuralArchitecture::waveNet && blueprint.architecture != NeuralArchitecture::container
        && ! inRange (blueprint.outputChannels, 1, NeuralLimits::maxChannels))
        return "it has an output count outside " + channelRange;
    // The count is computed last because it builds on sizes that must already be in range.
    if (expectedWeightCount (blueprint) > NeuralLimits::maxWeights)
        return "it is too large (" + str ((long long) expectedWeightCount (blueprint)) + " weights)";
    return {};
}

// Rounds to whole billions or millions for the messages: 2.5e9 becomes "3 billion" and 999600000
// becomes "1000 million".
std::string describeCount (double v)
{
    return v >= 1.0e9 ? std::to_string ((long long) std::llround (v / 1.0e9)) + " billion"
                      : std::to_string ((long long) std::llround (v / 1.0e6)) + " million";
}

// What playing and warming up cost, for each network that may play.
std::string costProblem (const NeuralBlueprint& blueprint)
{
    // The submodels are judged one at a time and their costs are not added up, so each may use the
    // full limit.
    if (blueprint.architecture == NeuralArchitecture::container)
    {
        for (const auto& s : blueprint.submodels)
            if (auto problem = costProblem (s.model); ! problem.empty())
                return problem;
        return {};
    }
    // The sums are done in double, so large products cannot wrap round. A network of 100000
    // multiply-adds per sample at 48000 Hz costs 4.8e9 per second; the warm-up instead multiplies
    // the cost per sample by the samples needed to fill the network's past.
    const double perSample = multiplyAddsPerSample (blueprint);
    const double perSecond = perSample * blueprint.sampleRate;
    if (perSecond > NeuralLimits::maxMultiplyAddsPerSecond)
        return "it is too costly to play (" + describeCount (perSecond)
            + " multiply-adds per second, far beyond any trained capture)";
    if (perSample * prewarmSamples (blueprint) > NeuralLimits::maxWarmUpMultiplyAdds)
        return "its warm-up is too costly (" + describeCount (perSample * prewarmSamples (blueprint))
            + " multiply-adds, far beyond any trained capture)";
    return {};
}

// The count must match exactly before the values are scanned, and the models inside are then
// checked the same way, with their place added to the front of the message.
std::string weightsProblem (const NeuralBlueprint& blueprint)
{
    const double expected = expectedWeightCount (blueprint);
    if ((double) blueprint.weights.size() != expected)
        return "it holds " + str ((long long) blueprint.weights.size()) + " weights where its layout needs "
            + str ((long long) expected);
    for (float w : blueprint.weights)
        if (! std::isfinite (w))
            return "its weights hold numbers that are not finite";
    for (const auto& condition : blueprint.conditionModel)
        if (auto problem = weightsProblem (condition); ! problem.empty())
            return "its condition model: " + problem;
    for (size_t i = 0; i < blueprint.submodels.size(); ++i)
        if (auto problem = weightsProblem (blueprint.submodels[i].model); ! problem.empty())
            return "its submodel " + str ((long long) i + 1) + ": " + problem;
    return {};
}
} // namespace

// Returns an empty string for a blueprint that can be built. The checks run in a fixed order, each
// relying on those before it: rate, sizes, output count, cost, weights. With checkWeights false
// the weights may still be absent, which lets a loader test a layout before it reads them.
std::string describeBlueprintProblem (const NeuralBlueprint& blueprint, bool checkWeights)
{
    const double rate = blueprint.sampleRate;
    // Written as a negated range so that a NaN rate, for which both comparisons are false, is
    // refused as well.
    if (! (rate >= NeuralLimits::minSampleRate && rate <= NeuralLimits::maxSampleRate))
    {
        char text[32];
        // Plain digits are used only below 1e15, which keeps the text within the 32 characters;
        // larger values, infinity and NaN take the short form.
        std::snprintf (text, sizeof (text), std::abs (rate) < 1.0e15 ? "%.0f" : "%g", rate);
        return "its sample rate (" + std::string (text) + " Hz) is outside 8 to 384 kHz";
    }
    if (auto problem = sizeProblem (blueprint, 0); ! problem.empty())
        return problem;
    if (outputCount (blueprint) != 1)
        return "it gives " + str (outputCount (blueprint)) + " outputs (only 1 is supported)";
    if (auto problem = costProblem (blueprint); ! problem.empty())
        return problem;
    return checkWeights ? weightsProblem (blueprint) : std::string();
}

} // namespace vrig
