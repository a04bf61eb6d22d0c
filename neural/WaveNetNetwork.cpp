/*
 * Runs a WaveNet block by block. The constructor reorders the file's weights for the kernels,
 * allocate sizes the buffers, and processBlock sends the signal through the arrays, each handing
 * on two streams: its last layer's output and its head sum. Each layer keeps its past input in a
 * long row per channel, and the layers of an array share one write position. The sources table is
 * scratch, refilled before each multiply.
 */
#include "neural/WaveNetNetwork.h"

#include <algorithm>
#include <cstring>

namespace vrig
{
namespace
{
// Reads the capture's weights in file order.
struct WeightReader
{
    const std::vector<float>& weights;
    size_t next = 0;
    // Gives 0 past the end, so a short list leaves zeros rather than reading outside the vector.
    float take() noexcept { return next < weights.size() ? weights[next++] : 0.0f; }
};

// A 1x1 convolution stored as the file does (output by output, then the
// bias), turned into this folder's input-by-input layout.
void readPointwise (WeightReader& reader, int inputs, int outputs, bool bias, std::vector<float>& weights,
                    std::vector<float>& biases)
{
    // The file runs through the inputs of output 0 first, while the kernels want the outputs of
    // input 0 first. With 2 inputs and 3 outputs, the file's second value (output 0, input 1)
    // lands in slot 3.
    weights.assign ((size_t) inputs * outputs, 0.0f);
    for (int o = 0; o < outputs; ++o)
        for (int i = 0; i < inputs; ++i)
            weights[(size_t) i * outputs + o] = reader.take();
    // Without a bias nothing more is read and the vector ends up empty, which runArray later turns
    // into a null bias.
    biases.assign (bias ? (size_t) outputs : 0, 0.0f);
    for (auto& b : biases)
        b = reader.take();
}
} // namespace

// The reads below must keep the file's order: for each array the rechannel, then for each layer
// the convolution, its bias, the condition weights and the 1x1, then the head. Moving one would
// shift those after it.
WaveNetNetwork::WaveNetNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint))
{
    WeightReader reader { blueprint.weights };
    std::vector<float> unused;
    for (const auto& a : blueprint.layerArrays)
    {
        LayerArray array;
        array.channels = a.channels;
        array.kernelSize = a.kernelSize;
        array.gated = a.gated;
        array.zRows = a.gated ? 2 * a.channels : a.channels;
        array.headSize = a.headSize;
        array.inputSize = a.inputSize;
        array.activation = a.activation;
        readPointwise (reader, a.inputSize, a.channels, false, array.rechannel, unused);

        const int c = a.channels, rows = array.zRows, taps = a.kernelSize;
        for (int d : a.dilations)
        {
            Layer layer;
            layer.dilation = d;
            // The dilated convolution, stored output, input, tap; here tap
            // by tap, channel by channel, with the condition as one input more.
            const int inputs = taps * c + 1;
            // With 2 channels, 2 rows and 3 taps there are 7 inputs. The file's fourth value
            // (output 0, channel 1, tap 0) goes to slot 2, and the condition's weights fill slots
            // 12 and 13.
            layer.convWeights.assign ((size_t) inputs * rows, 0.0f);
            for (int o = 0; o < rows; ++o)
                for (int i = 0; i < c; ++i)
                    for (int t = 0; t < taps; ++t)
                        layer.convWeights[(size_t) (t * c + i) * rows + o] = reader.take();
            layer.convBias.resize ((size_t) rows);
            for (auto& b : layer.convBias)
                b = reader.take();
            for (int o = 0; o < rows; ++o)
                layer.convWeights[(size_t) (taps * c) * rows + o] = reader.take();
            readPointwise (reader, c, c, true, layer.mixWeights, layer.mixBias);
            // The layers share one history length, the longest reach among them: dilation 512 with
            // 3 taps needs 1024 frames.
            array.history = std::max (array.history, d * (taps - 1));
            array.layers.push_back (std::move (layer));
        }
        readPointwise (reader, c, a.headSize, a.headBias, array.headWeights, array.headBias);
        arrays.push_back (std::move (array));
    }
    // The file's last weight is the head scale; it wins over the config's.
    headScale = reader.take();
}

void WaveNetNetwork::allocate (int maxBlock)
{
    size_t maxInputs = 1;
    for (auto& a : arrays)
    {
        // Room for several blocks after the history, so the history is
        // copied back to the start only now and then.
        a.stride = a.history + std::max (4 * maxBlock, 1024);
        for (auto& layer : a.layers)
            layer.input.assign ((size_t) a.channels * a.stride, 0.0f);
        a.z.assign ((size_t) a.zRows * maxBlock, 0.0f);
        a.headSum.assign ((size_t) a.channels * maxBlock, 0.0f);
        a.output.assign ((size_t) a.channels * maxBlock, 0.0f);
        // The convolution needs the most sources, a row per tap and channel plus the condition.
        // That also covers the mix and the head; the rechannel's input count is unrelated, hence
        // the next line.
        maxInputs = std::max (maxInputs, (size_t) (a.kernelSize * a.channels + 1));
        maxInputs = std::max (maxInputs, (size_t) a.inputSize);
    }
    sources.assign (maxInputs, nullptr);
    finalHead.assign ((size_t) maxBlock, 0.0f);
}

void WaveNetNetwork::reset() noexcept
{
    for (auto& a : arrays)
    {
        for (auto& layer : a.layers)
            std::fill (layer.input.begin(), layer.input.end(), 0.0f);
        // Starting after the history keeps the furthest tap inside the buffer, reading the zeros
        // just written. The other buffers need no clearing, as each block writes them before
        // reading them.
        a.position = a.history;
    }
}

// Keeps the last history frames before the position, all that later taps can reach, and moves them
// to the front of each row. The two ranges may overlap, hence memmove.
void WaveNetNetwork::rewind (LayerArray& a) noexcept
{
    for (auto& layer : a.layers)
        for (int c = 0; c < a.channels; ++c)
        {
            float* row = layer.input.data() + (size_t) c * a.stride;
            std::memmove (row, row + a.position - a.history, sizeof (float) * (size_t) a.history);
        }
    a.position = a.history;
}

void WaveNetNetwork::processBlock (const float* in, float* out, int n) noexcept
{
    for (size_t i = 0; i < arrays.size(); ++i)
    {
        // A head writes straight into the next array's headSum, so that array's layers add to it.
        float* headOut = i + 1 < arrays.size() ? arrays[i + 1].headSum.data() : finalHead.data();
        runArray (i, i == 0 ? in : arrays[i - 1].output.data(), in, headOut, n);
    }
    // out is written only here, after the last read of in, which also serves as the condition
    // throughout; this lets both be the same buffer.
    for (int t = 0; t < n; ++t)
        out[t] = headScale * finalHead[(size_t) t];
}

void WaveNetNetwork::runArray (size_t index, const float* input, const float* condition, float* headOut, int n) noexcept
{
    auto& a = arrays[index];
    if (a.position + n > a.stride)
        rewind (a);
    // Only the first array starts from silence. Clearing a later one would wipe the head output it
    // has just been given.
    if (index == 0)
        std::fill (a.headSum.begin(), a.headSum.begin() + (long) a.channels * n, 0.0f);

    // Into the first layer's history: the input, rechannelled.
    for (int i = 0; i < a.inputSize; ++i)
        sources[(size_t) i] = input + (size_t) i * n;
    MatrixJob job;
    job.weights = a.rechannel.data();
    job.rows = a.channels;
    job.inputs = a.inputSize;
    job.frames = n;
    job.sources = sources.data();
    job.out = a.layers.front().input.data() + a.position;
    job.outStride = a.stride;
    kernels.multiply (job);

    for (size_t l = 0; l < a.layers.size(); ++l)
    {
        const bool last = l + 1 == a.layers.size();
        // Inner layers write into the next layer's history at the shared position. The last one
        // writes packed rows of n frames, the form in which the next array reads its input.
        float* next = last ? a.output.data() : a.layers[l + 1].input.data() + a.position;
        runLayer (a, a.layers[l], next, last ? n : a.stride, condition, n);
    }

    for (int c = 0; c < a.channels; ++c)
        sources[(size_t) c] = a.headSum.data() + (size_t) c * n;
    job = {};
    job.weights = a.headWeights.data();
    job.rows = a.headSize;
    job.inputs = a.channels;
    job.frames = n;
    job.sources = sources.data();
    job.bias = a.headBias.empty() ? nullptr : a.headBias.data();
    job.out = headOut;
    job.outStride = n;
    kernels.multiply (job);

    // Moves on only once the layers are done, since they all read and write this block at the same
    // position.
    a.position += n;
}

void WaveNetNetwork::runLayer (LayerArray& a, Layer& layer, float* next, int nextStride, const float* condition,
                               int n) noexcept
{
    const int c = a.channels;
    const float* base = layer.input.data() + a.position;
    // Tap t reaches (taps - 1 - t) dilations back.
    for (int t = 0; t < a.kernelSize; ++t)
    {
        // With 3 taps and dilation 4, the taps start 8, 4 and 0 frames back. The oldest comes
        // first, matching the tap order of the stored weights.
        const long back = (long) layer.dilation * (a.kernelSize - 1 - t);
        for (int i = 0; i < c; ++i)
            sources[(size_t) (t * c + i)] = base + (size_t) i * a.stride - back;
    }
    sources[(size_t) (a.kernelSize * c)] = condition;

    MatrixJob conv;
    conv.weights = layer.convWeights.data();
    conv.rows = a.zRows;
    conv.inputs = a.kernelSize * c + 1;
    conv.frames = n;
    conv.sources = sources.data();
    conv.bias = layer.convBias.data();
    conv.out = a.z.data();
    conv.outStride = n;
    kernels.multiply (conv);

    float* z = a.z.data();
    // Covers only the first c rows. When gated, the other c rows stay as raw convolution output,
    // because gate applies the sigmoid to them itself.
    kernels.activate (z, c * n, a.activation);
    if (a.gated)
        kernels.gate (z, z + (size_t) c * n, c * n);

    float* head = a.headSum.data();
    // The head takes the activated signal before the 1x1 mix, and adds up over the layers.
    for (int i = 0; i < c * n; ++i)
        head[i] += z[i];

    for (int i = 0; i < c; ++i)
        sources[(size_t) i] = z + (size_t) i * n;
    MatrixJob mix;
    mix.weights = layer.mixWeights.data();
    mix.rows = c;
    mix.inputs = c;
    mix.frames = n;
    mix.sources = sources.data();
    mix.bias = layer.mixBias.data();
    // The residual path: the layer's own input is added to the mixed signal, so next receives
    // input plus correction.
    mix.init = base;
    mix.initStride = a.stride;
    mix.out = next;
    mix.outStride = nextStride;
    kernels.multiply (mix);
}

} // namespace vrig
