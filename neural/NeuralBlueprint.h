#pragma once
// What a neural capture is, in plain numbers: the architecture, its sizes and
// the flat list of weights in the order the capture file stores them. The
// file reader (shell/) fills one of these; the networks here build from it.
// Nothing in this folder reads files.
#include <string>
#include <vector>

namespace vrig
{

enum class NeuralArchitecture
{
    waveNet,
    lstm,
    convNet,
    linear
};

enum class NeuralActivation
{
    tanh,
    hardTanh,
    relu,
    leakyRelu,
    sigmoid,
    silu
};

// One stack of dilated layers of a WaveNet.
struct WaveNetLayerArrayBlueprint
{
    int inputSize = 1;
    int conditionSize = 1;
    int headSize = 1;
    int channels = 1;
    int kernelSize = 3;
    std::vector<int> dilations;
    NeuralActivation activation = NeuralActivation::tanh;
    bool gated = false;
    bool headBias = false;
};

struct NeuralBlueprint
{
    NeuralArchitecture architecture = NeuralArchitecture::linear;

    // WaveNet
    std::vector<WaveNetLayerArrayBlueprint> layerArrays;

    // LSTM
    int lstmLayers = 1;
    int lstmInputSize = 1;
    int lstmHiddenSize = 1;

    // ConvNet
    int convChannels = 1;
    std::vector<int> convDilations;
    bool convBatchNorm = false;
    NeuralActivation convActivation = NeuralActivation::tanh;

    // Linear
    int linearReceptiveField = 1;
    bool linearBias = false;

    // The rate the capture was trained at, in Hz.
    double sampleRate = 48000.0;

    std::vector<float> weights;
};

// Limits on sizes, so that a damaged or hostile file is refused before
// anything is allocated for it. They are far beyond any capture the public
// trainer makes (its largest has 16 channels and 20 layers).
struct NeuralLimits
{
    static constexpr int maxChannels = 256;
    static constexpr int maxKernelSize = 64;
    static constexpr int maxDilation = 1 << 16;
    static constexpr int maxLayers = 256;
    static constexpr int maxLayerArrays = 16;
    static constexpr int maxReceptiveField = 1 << 20;
    static constexpr double maxWeights = 4.0 * 1024.0 * 1024.0;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;
};

// The number of weights the sizes call for, as a double so that absurd
// sizes cannot overflow; 0 when the sizes themselves are out of range.
double expectedWeightCount (const NeuralBlueprint&);

// "" when the sizes are usable and the weights match them in number and are
// all finite; otherwise what is wrong, to follow "Could not load FILE: ". Sizes are checked
// before the weights, so a blueprint may be checked with its weights still empty
// (checkWeights false).
std::string describeBlueprintProblem (const NeuralBlueprint&, bool checkWeights = true);

// Samples of silence the network is run on after it is built, so that its
// state settles where the trainer's did: the receptive field for the
// convolutional networks, half a second for the LSTM.
int prewarmSamples (const NeuralBlueprint&);

// "WaveNet", "LSTM", "ConvNet" or "Linear", as capture files name them.
const char* architectureName (NeuralArchitecture) noexcept;

} // namespace vrig
