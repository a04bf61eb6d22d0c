#pragma once
// What a neural capture is, in plain numbers: the architecture, its sizes and
// the flat list of weights in the order the capture file stores them. The
// capture format reader fills one of these; the networks here build from it.
// Nothing in this folder reads files.
#include "neural/NeuralActivation.h"

#include <string>
#include <vector>

namespace vrig
{

enum class NeuralArchitecture
{
    waveNet,
    lstm,
    convNet,
    linear,
    container // several captures of one gear, one chosen by a size value (see CaptureSizes.h)
};

// How a WaveNet layer turns its 2 x bottleneck pre-activations into
// bottleneck outputs (none: bottleneck pre-activations, activated).
enum class GatingMode
{
    none,
    gated,  // activation (top) * secondary (bottom)
    blended // a (top) blended with top by secondary (bottom): s * a + (1 - s) * top
};

struct WaveNetLayerBlueprint
{
    int kernelSize = 3;
    int dilation = 1;
    NeuralActivation activation;
    GatingMode gating = GatingMode::none;
    NeuralActivation secondary { ActivationKind::sigmoid };
};

// Feature-wise modulation of a signal by the condition: x * scale (+ shift),
// scale and shift a grouped 1x1 convolution of the condition.
struct FilmBlueprint
{
    bool active = false;
    bool shift = true;
    int groups = 1;
};

// One stack of dilated layers of a WaveNet, sharing their sizes.
struct WaveNetLayerArrayBlueprint
{
    int inputSize = 1;
    int conditionSize = 1;
    int channels = 1;
    int bottleneck = 1; // the layer's inner width; equals channels without a layer 1x1
    std::vector<WaveNetLayerBlueprint> layers;
    int inputGroups = 1, mixinGroups = 1; // of the dilated convolution and the condition's mix-in

    bool layer1x1 = true; // the 1x1 from the inner width back to channels, into the residual
    int layer1x1Groups = 1;
    bool head1x1 = false; // a 1x1 from the inner width into the head, instead of the inner signal itself
    int head1x1Outputs = 1, head1x1Groups = 1;

    // The array's head: a convolution over the summed skip signals.
    int headSize = 1, headKernelSize = 1, headDilation = 1;
    bool headBias = false;

    FilmBlueprint convPreFilm, convPostFilm, mixinPreFilm, mixinPostFilm, activationPreFilm, activationPostFilm,
        layer1x1PostFilm, head1x1PostFilm;

    // The channel counts a slimmed copy of the array may take, ascending, the
    // last one `channels`; empty when the array is not slimmable.
    std::vector<int> slimChannels;

    // The dilated convolution's outputs: twice the inner width when gated or blended.
    int zRows (const WaveNetLayerBlueprint&) const noexcept;
    // What each layer adds to the head sum.
    int headInputs() const noexcept;
    // Samples of history the array looks back, its head included.
    long long receptiveField() const noexcept;
};

// The optional network after a WaveNet's last head: activation, then a
// causal convolution, per kernel size; the last gives `outputs` channels.
struct WaveNetHeadBlueprint
{
    int channels = 1, outputs = 1;
    std::vector<int> kernelSizes; // empty: no such head
    NeuralActivation activation;
};

bool operator== (const WaveNetLayerBlueprint&, const WaveNetLayerBlueprint&);
bool operator== (const FilmBlueprint&, const FilmBlueprint&);
bool operator== (const WaveNetLayerArrayBlueprint&, const WaveNetLayerArrayBlueprint&);
bool operator== (const WaveNetHeadBlueprint&, const WaveNetHeadBlueprint&);

struct NeuralSubmodel;

struct NeuralBlueprint
{
    NeuralArchitecture architecture = NeuralArchitecture::linear;

    // WaveNet
    std::vector<WaveNetLayerArrayBlueprint> layerArrays;
    WaveNetHeadBlueprint postHead;
    // None or one network whose outputs are every layer's condition, in
    // place of the input signal; it carries its own weights.
    std::vector<NeuralBlueprint> conditionModel;

    // LSTM
    int lstmLayers = 1;
    int lstmInputSize = 1;
    int lstmHiddenSize = 1;

    // ConvNet
    int convChannels = 1;
    std::vector<int> convDilations;
    bool convBatchNorm = false;
    NeuralActivation convActivation;
    int convGroups = 1;

    // Linear
    int linearReceptiveField = 1;
    bool linearBias = false;

    // LSTM, ConvNet and Linear give their output count (a WaveNet's follows
    // from its last head). Only a condition model may have more than one.
    int outputChannels = 1;

    // Container: the submodels by ascending maxSize.
    std::vector<NeuralSubmodel> submodels;

    // The rate the capture was trained at, in Hz.
    double sampleRate = 48000.0;

    std::vector<float> weights;
};

struct NeuralSubmodel
{
    double maxSize = 1.0; // chosen for size values below this
    NeuralBlueprint model;
};

// Limits on sizes, so that a damaged or hostile file is refused before
// anything is allocated for it, far beyond any capture the public trainer
// makes (its largest WaveNet has 16 channels and 20 layers, 13 802 weights).
struct NeuralLimits
{
    static constexpr int maxChannels = 256;
    static constexpr int maxKernelSize = 64;
    static constexpr int maxDilation = 1 << 16;
    static constexpr int maxLayers = 256;
    static constexpr int maxLayerArrays = 16;
    static constexpr int maxSubmodels = 16;
    // A model inside a model (a condition model, a container's submodel).
    static constexpr int maxNesting = 4;
    static constexpr int maxPrewarmSamples = 1 << 20;
    static constexpr double maxWeights = 4.0 * 1024.0 * 1024.0;
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 384000.0;
    // The cost bounds: the trainer's largest WaveNet takes 0.65 billion
    // multiply-adds per second of audio at 48 kHz and 55 million to warm up,
    // its LSTMs less; these allow about 12 and 70 times that.
    static constexpr double maxMultiplyAddsPerSecond = 8.0e9;
    static constexpr double maxWarmUpMultiplyAdds = 4.0e9;
};

// "" when the sizes are usable and the weights match them in number and are
// all finite; otherwise what is wrong, to follow "Could not load FILE: ".
// Sizes are checked before the weights, so a blueprint may be checked with
// its weights still empty (checkWeights false). Condition models and
// submodels are checked too, and a slimmable WaveNet at every size.
std::string describeBlueprintProblem (const NeuralBlueprint&, bool checkWeights = true);

// The number of weights the sizes call for (the blueprint's own, not its
// condition model's or submodels'), as a double so that absurd sizes cannot
// overflow; 0 when the sizes themselves are out of range.
double expectedWeightCount (const NeuralBlueprint&);

// Output channels: 1 for a capture that plays, possibly more for a condition model.
int outputCount (const NeuralBlueprint&);

// Samples of silence the network is run on after it is built, so that its
// state settles where the trainer's did: the receptive field for the
// convolutional networks, half a second for the LSTM. A container's is its
// full-size submodel's.
int prewarmSamples (const NeuralBlueprint&);

// Multiply-adds per sample at the capture's rate, the network's cost to run.
double multiplyAddsPerSample (const NeuralBlueprint&);

// "WaveNet", "LSTM", "ConvNet", "Linear" or "SlimmableContainer", as capture files name them.
const char* architectureName (NeuralArchitecture) noexcept;

} // namespace vrig
