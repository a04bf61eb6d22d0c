/*
 * Decides whether a blueprint can be built, and derives its weight count and warm-up length from
 * its sizes. describeBlueprintProblem checks the sizes first, then the sample rate, the total size
 * and last the weights, and returns the first problem it meets. The counting functions rely on
 * sizes that passed, which is why expectedWeightCount runs the size check itself. The counts must
 * match what the network constructors read, so a change to a layout has to be made in both places.
 */
#include "neural/NeuralBlueprint.h"

#include <cmath>

namespace vrig
{
namespace
{
bool inRange (int value, int low, int high) noexcept { return value >= low && value <= high; }

// Checks each array alone and against the one before it, since the arrays form a chain. Returns an
// empty string when all of them fit together.
std::string waveNetSizeProblem (const NeuralBlueprint& blueprint)
{
    const auto& arrays = blueprint.layerArrays;
    if (arrays.empty() || (int) arrays.size() > NeuralLimits::maxLayerArrays)
        return "a WaveNet needs 1 to " + std::to_string (NeuralLimits::maxLayerArrays) + " layer arrays";
    // Summed as a double because sizes within their own limits can still multiply up to 16 * 256 *
    // 65536 * 63, about 1.7e10, which an int cannot hold.
    double receptiveField = 0.0;
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        const auto& a = arrays[i];
        const std::string which = "its layer array " + std::to_string (i + 1);
        if (! inRange (a.channels, 1, NeuralLimits::maxChannels) || ! inRange (a.headSize, 1, NeuralLimits::maxChannels)
            || ! inRange (a.inputSize, 1, NeuralLimits::maxChannels))
            return which + " has a size outside 1.." + std::to_string (NeuralLimits::maxChannels);
        if (! inRange (a.kernelSize, 1, NeuralLimits::maxKernelSize))
            return which + " has a kernel size outside 1.." + std::to_string (NeuralLimits::maxKernelSize);
        if (a.dilations.empty() || (int) a.dilations.size() > NeuralLimits::maxLayers)
            return which + " needs 1 to " + std::to_string (NeuralLimits::maxLayers) + " layers";
        for (int d : a.dilations)
        {
            if (! inRange (d, 1, NeuralLimits::maxDilation))
                return which + " has a dilation outside 1.." + std::to_string (NeuralLimits::maxDilation);
            // A layer looks back (kernelSize - 1) steps of its dilation: kernel 3 with dilations
            // 1, 2 and 4 adds 2 + 4 + 8 = 14 samples. A kernel of 1 adds nothing.
            receptiveField += (double) d * (a.kernelSize - 1);
        }
        // The condition is the mono input signal.
        if (a.conditionSize != 1)
            return which + " has a condition size of " + std::to_string (a.conditionSize) + " (only 1 is supported)";
        // The first array takes the mono signal; a later one takes the channels of the array
        // before it.
        const int expectedInput = i == 0 ? 1 : arrays[i - 1].channels;
        if (a.inputSize != expectedInput)
            return which + " takes " + std::to_string (a.inputSize) + " inputs where " + std::to_string (expectedInput)
                + " arrive";
        // The head output of one array is carried into the next, so its width must equal that
        // array's channels.
        if (i > 0 && arrays[i - 1].headSize != a.channels)
            return which + " has " + std::to_string (a.channels) + " channels but the head before it gives "
                + std::to_string (arrays[i - 1].headSize);
    }
    // The final head output is the mono audio, so it can have only one channel.
    if (arrays.back().headSize != 1)
        return "its last layer array must give one output, not " + std::to_string (arrays.back().headSize);
    if (receptiveField > NeuralLimits::maxReceptiveField)
        return "its receptive field is too long";
    return {};
}

std::string sizeProblem (const NeuralBlueprint& blueprint)
{
    // Each case looks only at its own architecture's fields; whatever the others hold is ignored.
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetSizeProblem (blueprint);
        case NeuralArchitecture::lstm:
            if (! inRange (blueprint.lstmLayers, 1, NeuralLimits::maxLayers))
                return "an LSTM needs 1 to " + std::to_string (NeuralLimits::maxLayers) + " layers";
            if (blueprint.lstmInputSize != 1)
                return "it has an LSTM input size of " + std::to_string (blueprint.lstmInputSize)
                    + " (only 1 is supported)";
            if (! inRange (blueprint.lstmHiddenSize, 1, NeuralLimits::maxChannels))
                return "it has an LSTM hidden size outside 1.." + std::to_string (NeuralLimits::maxChannels);
            return {};
        case NeuralArchitecture::convNet:
        {
            if (! inRange (blueprint.convChannels, 1, NeuralLimits::maxChannels))
                return "it has a ConvNet channel count outside 1.." + std::to_string (NeuralLimits::maxChannels);
            if (blueprint.convDilations.empty() || (int) blueprint.convDilations.size() > NeuralLimits::maxLayers)
                return "a ConvNet needs 1 to " + std::to_string (NeuralLimits::maxLayers) + " blocks";
            // Unlike the WaveNet case there is no check on the sum, as 256 blocks of dilation
            // 65536 reach only 2^24 samples.
            for (int d : blueprint.convDilations)
                if (! inRange (d, 1, NeuralLimits::maxDilation))
                    return "it has a ConvNet dilation outside 1.." + std::to_string (NeuralLimits::maxDilation);
            return {};
        }
        case NeuralArchitecture::linear:
            if (! inRange (blueprint.linearReceptiveField, 1, NeuralLimits::maxReceptiveField))
                return "it has a Linear receptive field outside 1.." + std::to_string (NeuralLimits::maxReceptiveField);
            return {};
    }
    // Reached only when the enum holds a value that has no case above.
    return "an unknown architecture";
}

double waveNetWeightCount (const NeuralBlueprint& blueprint)
{
    double count = 0.0;
    for (const auto& a : blueprint.layerArrays)
    {
        // A gated layer computes two rows per channel, one for the signal and one for its gate, so
        // its convolution and condition weights double while the 1x1 still works on c channels.
        // With 16 channels, kernel 3 and one condition, a plain layer needs 784 + 16 + 272 = 1072
        // weights and a gated one 1568 + 32 + 272 = 1872.
        const double c = a.channels, zRows = a.gated ? 2.0 * c : c;
        count += a.inputSize * c;                                // rechannel, no bias
        const double perLayer = c * zRows * a.kernelSize + zRows // dilated convolution and its bias
            + a.conditionSize * zRows                            // condition mix-in, no bias
            + c * c + c;                                         // 1x1 and its bias
        count += perLayer * (double) a.dilations.size();
        count += c * a.headSize + (a.headBias ? a.headSize : 0); // head rechannel
    }
    return count + 1.0; // head scale
}

double lstmWeightCount (const NeuralBlueprint& blueprint)
{
    const double h = blueprint.lstmHiddenSize;
    double count = 0.0;
    for (int layer = 0; layer < blueprint.lstmLayers; ++layer)
    {
        const double in = layer == 0 ? blueprint.lstmInputSize : h;
        // The factor 4 covers the three gates and the candidate. One layer with H = 16 and one
        // input needs 4 * 16 * 17 + 64 + 32 = 1184, and the head brings it to 1201.
        count += 4.0 * h * (in + h) + 4.0 * h + 2.0 * h; // weights, bias, initial hidden and cell state
    }
    return count + h + 1.0; // head
}

double convNetWeightCount (const NeuralBlueprint& blueprint)
{
    const double c = blueprint.convChannels;
    double count = 0.0;
    for (size_t i = 0; i < blueprint.convDilations.size(); ++i)
    {
        const double in = i == 0 ? 1.0 : c;
        count += c * in * 2.0;                                // kernel of two taps
        // The batch norm stores four values per channel and one epsilon, and then the convolution
        // has no bias of its own. Two blocks of 8 channels with batch norm need 16 + 33 and 128 +
        // 33, and with the head's 9 that makes 219.
        count += blueprint.convBatchNorm ? 4.0 * c + 1.0 : c; // batch norm and its epsilon, or a bias
    }
    return count + c + 1.0; // head
}
} // namespace

double expectedWeightCount (const NeuralBlueprint& blueprint)
{
    // Out-of-range sizes, such as a negative channel count, would give a meaningless count, so
    // they give 0.
    if (! sizeProblem (blueprint).empty())
        return 0.0;
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetWeightCount (blueprint);
        case NeuralArchitecture::lstm: return lstmWeightCount (blueprint);
        case NeuralArchitecture::convNet: return convNetWeightCount (blueprint);
        case NeuralArchitecture::linear: return blueprint.linearReceptiveField + (blueprint.linearBias ? 1.0 : 0.0);
    }
    return 0.0;
}

std::string describeBlueprintProblem (const NeuralBlueprint& blueprint, bool checkWeights)
{
    if (auto problem = sizeProblem (blueprint); ! problem.empty())
        return problem;
    // Written as a negated "inside" test so that a NaN rate, which fails both comparisons, is
    // refused too.
    if (! (blueprint.sampleRate >= NeuralLimits::minSampleRate && blueprint.sampleRate <= NeuralLimits::maxSampleRate))
        return "its sample rate (" + std::to_string ((long long) std::llround (blueprint.sampleRate))
            + " Hz) is outside 8 to 384 kHz";
    // Tested before the weights are looked at, so a layout that is too large is refused even while
    // the list is still empty.
    const double expected = expectedWeightCount (blueprint);
    if (expected > NeuralLimits::maxWeights)
        return "it is too large (" + std::to_string ((long long) expected) + " weights)";
    if (! checkWeights)
        return {};
    // Exact comparison is sound here: the count is a whole number of at most about four million,
    // which a double holds exactly.
    if ((double) blueprint.weights.size() != expected)
        return "it holds " + std::to_string (blueprint.weights.size()) + " weights where its layout needs "
            + std::to_string ((long long) expected);
    // One NaN or infinity would spread through the sums, and in a network with feedback it would
    // stay in the state.
    for (float w : blueprint.weights)
        if (! std::isfinite (w))
            return "its weights hold numbers that are not finite";
    return {};
}

int prewarmSamples (const NeuralBlueprint& blueprint)
{
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet:
        {
            // Starts at 1 for the current sample, so kernel 3 with dilations 1, 2 and 4 gives 15.
            // The int cast relies on a blueprint that passed the size check, which caps the sum.
            long long samples = 1;
            for (const auto& a : blueprint.layerArrays)
                for (int d : a.dilations)
                    samples += (long long) d * (a.kernelSize - 1);
            return (int) samples;
        }
        case NeuralArchitecture::convNet:
        {
            long long samples = 1;
            for (int d : blueprint.convDilations)
                samples += d;
            return (int) samples;
        }
        // The recurrent state has no fixed length of memory, so the time is set in seconds: 24000
        // samples at 48 kHz.
        case NeuralArchitecture::lstm: return (int) (0.5 * blueprint.sampleRate);
        case NeuralArchitecture::linear: return blueprint.linearReceptiveField;
    }
    return 0;
}

const char* architectureName (NeuralArchitecture a) noexcept
{
    switch (a)
    {
        case NeuralArchitecture::waveNet: return "WaveNet";
        case NeuralArchitecture::lstm: return "LSTM";
        case NeuralArchitecture::convNet: return "ConvNet";
        case NeuralArchitecture::linear: return "Linear";
    }
    return "";
}

} // namespace vrig
