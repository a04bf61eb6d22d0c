/*
 * Decides whether a capture's layout can be built and how many weights it must hold. sizeProblem
 * checks the layout by architecture; expectedWeightCount relies on it before it does any
 * arithmetic, and describeSpecProblem runs the checks in order: sizes, sample rate, total weight
 * count, then, if asked, the weights themselves. A problem comes back as text and an empty string
 * means none was found. prewarmSamples and architectureName check nothing and read the spec as it
 * stands.
 */
#include "neural/NeuralModelSpec.h"

#include <cmath>

namespace vrig
{
namespace
{
// Both ends count as inside, so a size equal to its limit passes.
bool inRange (int value, int low, int high) noexcept { return value >= low && value <= high; }

// Checks each layer array alone, then its fit with the one before it, and returns the first
// problem met. The array numbers in the messages start at 1.
std::string waveNetSizeProblem (const NeuralModelSpec& spec)
{
    const auto& arrays = spec.layerArrays;
    if (arrays.empty() || (int) arrays.size() > NeuralLimits::maxLayerArrays)
        return "a WaveNet needs 1 to " + std::to_string (NeuralLimits::maxLayerArrays) + " layer arrays";
    // A double, so that summing many large dilations cannot overflow before the limit is tested
    // after the loop.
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
            // A kernel of k taps spans k - 1 gaps of d samples: kernel size 3 at dilation 512 adds
            // 1024. Both factors have passed their range checks by now.
            receptiveField += (double) d * (a.kernelSize - 1);
        }
        // The condition is the mono input signal.
        if (a.conditionSize != 1)
            return which + " has a condition size of " + std::to_string (a.conditionSize) + " (only 1 is supported)";
        // The first array takes the mono signal; a later one takes the output of the array before
        // it, which has one row for each of that array's channels.
        const int expectedInput = i == 0 ? 1 : arrays[i - 1].channels;
        if (a.inputSize != expectedInput)
            return which + " takes " + std::to_string (a.inputSize) + " inputs where " + std::to_string (expectedInput)
                + " arrive";
        // An array's head output becomes the starting head sum of the next, added to channel by
        // channel, so the row counts must agree: a head of 8 needs 8 channels after it.
        if (i > 0 && arrays[i - 1].headSize != a.channels)
            return which + " has " + std::to_string (a.channels) + " channels but the head before it gives "
                + std::to_string (arrays[i - 1].headSize);
    }
    // The last head is the network's mono output. back() is valid here because an empty list was
    // refused at the top.
    if (arrays.back().headSize != 1)
        return "its last layer array must give one output, not " + std::to_string (arrays.back().headSize);
    if (receptiveField > NeuralLimits::maxReceptiveField)
        return "its receptive field is too long";
    return {};
}

// Looks only at the fields of the chosen architecture; whatever the others hold is ignored. A
// value that matches no case falls through to the last return and is reported as unknown.
std::string sizeProblem (const NeuralModelSpec& spec)
{
    switch (spec.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetSizeProblem (spec);
        case NeuralArchitecture::lstm:
            if (! inRange (spec.lstmLayers, 1, NeuralLimits::maxLayers))
                return "an LSTM needs 1 to " + std::to_string (NeuralLimits::maxLayers) + " layers";
            if (spec.lstmInputSize != 1)
                return "it has an LSTM input size of " + std::to_string (spec.lstmInputSize) + " (only 1 is supported)";
            if (! inRange (spec.lstmHiddenSize, 1, NeuralLimits::maxChannels))
                return "it has an LSTM hidden size outside 1.." + std::to_string (NeuralLimits::maxChannels);
            return {};
        case NeuralArchitecture::convNet:
        {
            if (! inRange (spec.convChannels, 1, NeuralLimits::maxChannels))
                return "it has a ConvNet channel count outside 1.." + std::to_string (NeuralLimits::maxChannels);
            if (spec.convDilations.empty() || (int) spec.convDilations.size() > NeuralLimits::maxLayers)
                return "a ConvNet needs 1 to " + std::to_string (NeuralLimits::maxLayers) + " blocks";
            for (int d : spec.convDilations)
                if (! inRange (d, 1, NeuralLimits::maxDilation))
                    return "it has a ConvNet dilation outside 1.." + std::to_string (NeuralLimits::maxDilation);
            return {};
        }
        case NeuralArchitecture::linear:
            if (! inRange (spec.linearReceptiveField, 1, NeuralLimits::maxReceptiveField))
                return "it has a Linear receptive field outside 1.." + std::to_string (NeuralLimits::maxReceptiveField);
            return {};
    }
    return "an unknown architecture";
}

// Counts in double, in the order the weights are stored. For an ungated array with 1 input, 16
// channels, head 8 without bias, kernel 3, condition size 1 and 10 dilations: 16 to rechannel, 10
// layers of 784 + 16 + 272 = 1072, and 128 for the head, 10864 in all. This must stay in step with
// what the WaveNetNetwork constructor reads, or its weights shift out of place.
double waveNetWeightCount (const NeuralModelSpec& spec)
{
    double count = 0.0;
    for (const auto& a : spec.layerArrays)
    {
        // A gated layer computes two rows per channel, one for the signal and one for its gate, so
        // its convolution, bias and condition weights double. The 1x1 still sees only c rows.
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

// The factor 4 covers the three gates and the cell candidate, each fed by the layer's input and
// its own hidden state. One layer of 24 with 1 input needs 2400 + 96 + 48 = 2544 weights, and the
// head 25 more: 2569.
double lstmWeightCount (const NeuralModelSpec& spec)
{
    const double h = spec.lstmHiddenSize;
    double count = 0.0;
    for (int layer = 0; layer < spec.lstmLayers; ++layer)
    {
        const double in = layer == 0 ? spec.lstmInputSize : h;
        count += 4.0 * h * (in + h) + 4.0 * h + 2.0 * h; // weights, bias, initial hidden and cell state
    }
    return count + h + 1.0; // head
}

// Only the first block has a single input. With 8 channels, two blocks and batch norm: 16 + 33,
// then 128 + 33, then 9 for the head, 219 in all.
double convNetWeightCount (const NeuralModelSpec& spec)
{
    const double c = spec.convChannels;
    double count = 0.0;
    for (size_t i = 0; i < spec.convDilations.size(); ++i)
    {
        const double in = i == 0 ? 1.0 : c;
        count += c * in * 2.0;                           // kernel of two taps
        count += spec.convBatchNorm ? 4.0 * c + 1.0 : c; // batch norm and its epsilon, or a bias
    }
    return count + c + 1.0; // head
}
} // namespace

double expectedWeightCount (const NeuralModelSpec& spec)
{
    // Refused sizes count as 0, so a caller that sizes a buffer by this gets an empty one instead
    // of a huge or negative length.
    if (! sizeProblem (spec).empty())
        return 0.0;
    switch (spec.architecture)
    {
        case NeuralArchitecture::waveNet: return waveNetWeightCount (spec);
        case NeuralArchitecture::lstm: return lstmWeightCount (spec);
        case NeuralArchitecture::convNet: return convNetWeightCount (spec);
        case NeuralArchitecture::linear: return spec.linearReceptiveField + (spec.linearBias ? 1.0 : 0.0);
    }
    return 0.0;
}

// With checkWeights false only the layout and rate are judged, which suits a spec whose weights
// are not filled in yet.
std::string describeSpecProblem (const NeuralModelSpec& spec, bool checkWeights)
{
    if (auto problem = sizeProblem (spec); ! problem.empty())
        return problem;
    // Written as a negated range so that a NaN rate, which fails every comparison, is refused too.
    if (! (spec.sampleRate >= NeuralLimits::minSampleRate && spec.sampleRate <= NeuralLimits::maxSampleRate))
        return "its sample rate (" + std::to_string ((long long) std::llround (spec.sampleRate))
            + " Hz) is outside 8 to 384 kHz";
    const double expected = expectedWeightCount (spec);
    if (expected > NeuralLimits::maxWeights)
        return "it is too large (" + std::to_string ((long long) expected) + " weights)";
    if (! checkWeights)
        return {};
    // The match must be exact, as the weights carry no markers: one too many or too few would
    // shift the meaning of those after it. Whole numbers of this size are exact in a double.
    if ((double) spec.weights.size() != expected)
        return "it holds " + std::to_string (spec.weights.size()) + " weights where its layout needs "
            + std::to_string ((long long) expected);
    for (float w : spec.weights)
        if (! std::isfinite (w))
            return "its weights hold numbers that are not finite";
    return {};
}

// For the convolutional networks this is the receptive field, the current sample plus the furthest
// reach back. Two WaveNet arrays with dilations 1 to 512 and kernel 3 give 1 + 2 * 2 * 1023 =
// 4093.
int prewarmSamples (const NeuralModelSpec& spec)
{
    switch (spec.architecture)
    {
        case NeuralArchitecture::waveNet:
        {
            long long samples = 1;
            for (const auto& a : spec.layerArrays)
                for (int d : a.dilations)
                    samples += (long long) d * (a.kernelSize - 1);
            return (int) samples;
        }
        case NeuralArchitecture::convNet:
        {
            // Each ConvNet kernel has two taps, so a block reaches back exactly one dilation.
            long long samples = 1;
            for (int d : spec.convDilations)
                samples += d;
            return (int) samples;
        }
        // An LSTM's state has no fixed reach, so it gets half a second instead: 24000 samples at
        // 48 kHz.
        case NeuralArchitecture::lstm: return (int) (0.5 * spec.sampleRate);
        case NeuralArchitecture::linear: return spec.linearReceptiveField;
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
    // Empty rather than null, because describeLayout builds a std::string from the result.
    return "";
}

} // namespace vrig
