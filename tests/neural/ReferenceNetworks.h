/*
 * Computes the expected output of a capture from its blueprint, as a yardstick for other
 * implementations. referenceForward asks referenceRows for the output rows and returns the first;
 * referenceRows picks the channel counts or submodel for a size and hands the signal to the
 * routine for the architecture. These routines put a FileOrderReader on the blueprint's weights,
 * so the order of their reads is the file format and can't be rearranged, even where the
 * computation runs in another order. They throw if weights are left over. Signals pass between
 * steps as Rows, one vector of samples per channel, and the WaveNet may call back into
 * referenceRows for its condition.
 */
#pragma once
// Plain forward passes of the capture architectures, in double precision
// with the exact nonlinearities, written straight from the capture format:
// weights are read in file order, every convolution is an obvious loop over
// the whole signal, and a smaller size of a slimmable capture keeps the
// first rows and columns of every weight tensor. Slow and simple on
// purpose; the networks in neural/ must agree with them.
#include "neural/NeuralBlueprint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace vrig::test
{

using Signal = std::vector<double>;
using Rows = std::vector<Signal>; // channel by channel

// A cursor over the weights that moves on by one per take. It holds a reference, so the blueprint
// must outlive it. A file that is too short throws from at(); one that is too long shows only when
// finished() is asked after the last read.
struct FileOrderReader
{
    const std::vector<float>& weights;
    size_t next = 0;
    double take() { return weights.at (next++); }
    bool finished() const { return next == weights.size(); }
};

inline double sigmoid (double x) { return 1.0 / (1.0 + std::exp (-x)); }

// Channel `row`'s activation of x.
inline double activate (double x, const NeuralActivation& a, int row)
{
    switch (a.kind)
    {
        case ActivationKind::tanh: return std::tanh (x);
        case ActivationKind::hardTanh: return std::min (1.0, std::max (-1.0, x));
        case ActivationKind::fastTanh:
        {
            // Using the absolute value makes the quotient odd, so negating x negates the result.
            // The denominator can't fall below its first constant, so there is no division by
            // zero.
            const double ax = std::fabs (x);
            return x * (2.45550750702956 + 2.45550750702956 * ax + (0.893229853513558 + 0.821226666969744 * ax) * x * x)
                / (2.44506634652299 + (2.44506634652299 + x * x) * std::fabs (x + 0.814642734961073 * x * ax));
        }
        case ActivationKind::relu: return x > 0.0 ? x : 0.0;
        case ActivationKind::leakyRelu:
        case ActivationKind::pRelu:
        {
            // A single slope serves all channels; otherwise there must be one per channel, and a
            // missing one throws. A slimmed network uses the first slopes, because its rows are
            // the first rows.
            const double slope = a.slopes.size() == 1 ? a.slopes[0] : a.slopes.at ((size_t) row);
            return x > 0.0 ? x : slope * x;
        }
        case ActivationKind::sigmoid: return sigmoid (x);
        case ActivationKind::silu: return x * sigmoid (x);
        // Zero up to -3 and x itself from 3 on. In between, x = 1 gives 1 * 4 / 6, about 0.667.
        case ActivationKind::hardSwish: return x * std::min (6.0, std::max (0.0, x + 3.0)) / 6.0;
        case ActivationKind::softsign: return x / (1.0 + std::fabs (x));
        case ActivationKind::leakyHardTanh:
            // Beyond a limit only the excess is scaled, so the curve has no jump there. With
            // minValue -1 and minSlope 0.01, x = -3 gives -2 * 0.01 - 1 = -1.02.
            if (x < a.minValue)
                return (x - a.minValue) * a.minSlope + a.minValue;
            if (x > a.maxValue)
                return (x - a.maxValue) * a.maxSlope + a.maxValue;
            return x;
    }
    return x;
}

// Takes the rows by value, so the caller's stay as they were. The row index goes along because
// slopes may differ by channel.
inline Rows activateRows (Rows x, const NeuralActivation& a)
{
    for (size_t r = 0; r < x.size(); ++r)
        for (auto& v : x[r])
            v = activate (v, a, (int) r);
    return x;
}

// A grouped causal convolution, read in file order: group by group, output
// by output, input by input, tap by tap, then the bias.
struct Convolution
{
    int inputs = 0, outputs = 0, taps = 1, dilation = 1;
    std::vector<double> w; // [output][input][tap], zero outside the groups
    Signal bias;

    // Taps are innermost, then inputs, then outputs. With 2 inputs and 3 taps, output 1, input 0,
    // tap 2 lies at (1 * 2 + 0) * 3 + 2 = 8. Indices are not checked.
    double& at (int o, int i, int t) { return w[((size_t) o * inputs + i) * taps + t]; }
    double at (int o, int i, int t) const { return w[((size_t) o * inputs + i) * taps + t]; }

    // The first `in` inputs and `out` outputs.
    Convolution keep (int in, int out) const
    {
        // The smaller tensor has strides of its own, so weights are copied by index and not as one
        // block. in and out must not exceed the present counts. Callers read the full tensor first
        // and cut it afterwards, which moves the reader past the dropped weights too.
        Convolution k { in, out, taps, dilation, std::vector<double> ((size_t) in * out * taps), {} };
        for (int o = 0; o < out; ++o)
            for (int i = 0; i < in; ++i)
                for (int t = 0; t < taps; ++t)
                    k.at (o, i, t) = at (o, i, t);
        // An empty bias means the convolution has none, and it stays empty.
        if (! bias.empty())
            k.bias.assign (bias.begin(), bias.begin() + out);
        return k;
    }

    // Tap t reaches (taps - 1 - t) dilations back; silence before the start.
    Rows operator() (const Rows& x) const
    {
        const size_t frames = x.empty() ? 0 : x[0].size();
        Rows y ((size_t) outputs, Signal (frames, 0.0));
        for (int o = 0; o < outputs; ++o)
            for (size_t n = 0; n < frames; ++n)
            {
                double sum = bias.empty() ? 0.0 : bias[(size_t) o];
                for (int i = 0; i < inputs; ++i)
                    for (int t = 0; t < taps; ++t)
                    {
                        // With 3 taps and a dilation of 4, taps 0, 1 and 2 read 8, 4 and 0 samples
                        // back: the last tap weighs the current sample. The comparison below is
                        // signed so that an early n can't wrap around.
                        const long back = (long) dilation * (taps - 1 - t);
                        if ((long) n >= back)
                            sum += at (o, i, t) * x[(size_t) i][n - (size_t) back];
                    }
                y[(size_t) o][n] = sum;
            }
        return y;
    }
};

inline Convolution readConvolution (FileOrderReader& r, int in, int out, int taps, int groups, bool bias,
                                    int dilation = 1)
{
    // Starts at zero because the file holds no weights between groups, and the convolution loop
    // still visits those entries.
    Convolution c { in, out, taps, dilation, std::vector<double> ((size_t) in * out * taps, 0.0), {} };
    // groups must divide both counts. With 4 inputs, 4 outputs and 2 groups, group 1 fills outputs
    // 2 and 3 from inputs 2 and 3, and 8 weights per tap are read instead of 16.
    const int og = out / groups, ig = in / groups;
    for (int g = 0; g < groups; ++g)
        for (int o = 0; o < og; ++o)
            for (int i = 0; i < ig; ++i)
                for (int t = 0; t < taps; ++t)
                    c.at (g * og + o, g * ig + i, t) = r.take();
    if (bias)
        for (int o = 0; o < out; ++o)
            c.bias.push_back (r.take());
    return c;
}

// The shape of a decides: b needs at least as many rows and samples, and any rows beyond those of
// a are ignored.
inline Rows plus (Rows a, const Rows& b)
{
    for (size_t r = 0; r < a.size(); ++r)
        for (size_t n = 0; n < a[r].size(); ++n)
            a[r][n] += b[r][n];
    return a;
}

// Feature-wise modulation: scale (and shift) rows from the condition.
struct Modulation
{
    // Inactive by default, so a modulation that was never read passes its rows through.
    bool active = false, shift = false;
    Convolution conv;

    Rows operator() (Rows x, const Rows& condition) const
    {
        if (! active)
            return x;
        const Rows terms = conv (condition);
        // The terms hold the scales of all rows first, then the shifts. With 3 rows, row 1 is
        // multiplied by terms[1] and shifted by terms[4].
        const size_t dim = x.size();
        for (size_t r = 0; r < dim; ++r)
            for (size_t n = 0; n < x[r].size(); ++n)
                x[r][n] = x[r][n] * terms[r][n] + (shift ? terms[dim + r][n] : 0.0);
        return x;
    }
};

// Reads a modulation of `fullDim` channels and keeps its first rows for `dim`.
inline Modulation readModulation (FileOrderReader& r, const FilmBlueprint& f, int condition, int fullDim, int dim)
{
    Modulation m { f.active, f.shift, {} };
    if (f.active)
    {
        // An inactive modulation takes nothing from the reader. With a shift, twice the rows are
        // read, and slimming keeps the first ones of the whole block: of 8 channels cut to 4, rows
        // 0 to 7 of 16 remain, so rows 4 to 7 serve as the shifts.
        const int scale = f.shift ? 2 : 1;
        m.conv = readConvolution (r, condition, scale * fullDim, 1, f.groups, true).keep (condition, scale * dim);
    }
    return m;
}

// Declared ahead because referenceWaveNet calls it for a condition model and it calls
// referenceWaveNet. The default size belongs here alone; C++ doesn't allow the definition to
// repeat it.
inline Rows referenceRows (const NeuralBlueprint&, const Signal&, double size = 1.0);

// One layer array's channel counts when slimmed to `channels` (the array's
// own when not), and those of its neighbours.
struct ArraySizes
{
    int channels, bottleneck, inputSize, headSize;
};

inline Rows referenceWaveNet (const NeuralBlueprint& blueprint, const Signal& x, const std::vector<int>& slim)
{
    FileOrderReader reader { blueprint.weights };
    // Without a condition model the input signal itself is the one condition channel. A condition
    // model has its own weights and reader and runs at the default size.
    const Rows condition =
        blueprint.conditionModel.empty() ? Rows { x } : referenceRows (blueprint.conditionModel[0], x);
    const int conditionSize = (int) condition.size();
    const size_t arrayCount = blueprint.layerArrays.size();
    Rows input { x }, carried;
    for (size_t ai = 0; ai < arrayCount; ++ai)
    {
        const auto& a = blueprint.layerArrays[ai];
        // Neighbouring arrays have to fit: an array's input has the slimmed channels of the one
        // before, and its head output those of the one after. With slim counts 4 and 2, array 0
        // puts out 2 head rows and array 1 takes 4 input rows.
        ArraySizes s { slim[ai], 0, ai == 0 ? a.inputSize : slim[ai - 1],
                       ai + 1 < arrayCount ? slim[ai + 1] : a.headSize };
        // The bottleneck shrinks in proportion, rounded down but never to zero. A bottleneck of 8
        // in 16 channels slimmed to 5 becomes 40 / 16 = 2; slimmed to 1 it would be 0 and is held
        // at 1.
        s.bottleneck = a.layer1x1 ? std::max (1, a.bottleneck * s.channels / a.channels) : s.channels;
        const int c = a.channels, b = a.bottleneck, h1 = a.head1x1Outputs;
        const int headInputs = a.head1x1 ? h1 : s.bottleneck;

        Rows layerIn = readConvolution (reader, a.inputSize, c, 1, 1, false).keep (s.inputSize, s.channels) (input);
        // The head sum starts silent in the first array and from the previous array's head output
        // in the later ones, so that output needs at least headInputs rows.
        Rows head = ai == 0 ? Rows ((size_t) headInputs, Signal (x.size(), 0.0)) : carried;
        for (const auto& layer : a.layers)
        {
            const bool twoHalves = layer.gating != GatingMode::none;
            // With gating the convolution puts out the signal rows and then as many gate rows. z
            // is the count in the file, zs the count that is kept.
            const int z = twoHalves ? 2 * b : b, zs = twoHalves ? 2 * s.bottleneck : s.bottleneck;
            // From here to the last modulation the statements follow the file: convolution, mixin,
            // the optional 1x1 convolutions, then the modulations. All are read at full size
            // before any is applied.
            auto conv = readConvolution (reader, c, z, layer.kernelSize, a.inputGroups, true, layer.dilation)
                            .keep (s.channels, zs);
            auto mixin = readConvolution (reader, conditionSize, z, 1, a.mixinGroups, false).keep (conditionSize, zs);
            Convolution layer1x1, head1x1;
            if (a.layer1x1)
                layer1x1 = readConvolution (reader, b, c, 1, a.layer1x1Groups, true).keep (s.bottleneck, s.channels);
            if (a.head1x1)
                head1x1 = readConvolution (reader, b, h1, 1, a.head1x1Groups, true).keep (s.bottleneck, h1);
            const auto convPre = readModulation (reader, a.convPreFilm, conditionSize, c, s.channels);
            const auto convPost = readModulation (reader, a.convPostFilm, conditionSize, z, zs);
            // This one modulates the condition by itself, so slimming leaves its size alone.
            const auto mixinPre = readModulation (reader, a.mixinPreFilm, conditionSize, conditionSize, conditionSize);
            const auto mixinPost = readModulation (reader, a.mixinPostFilm, conditionSize, z, zs);
            const auto activationPre = readModulation (reader, a.activationPreFilm, conditionSize, z, zs);
            const auto activationPost = readModulation (reader, a.activationPostFilm, conditionSize, b, s.bottleneck);
            Modulation layer1x1Post, head1x1Post;
            if (a.layer1x1)
                layer1x1Post = readModulation (reader, a.layer1x1PostFilm, conditionSize, c, s.channels);
            if (a.head1x1)
                head1x1Post = readModulation (reader, a.head1x1PostFilm, conditionSize, h1, h1);

            Rows pre = plus (convPost (conv (convPre (layerIn, condition)), condition),
                             mixinPost (mixin (mixinPre (condition, condition)), condition));
            pre = activationPre (pre, condition);
            // Copied for its shape only; the loop below overwrites the values.
            Rows activated (pre.begin(), pre.begin() + s.bottleneck);
            for (int r = 0; r < s.bottleneck; ++r)
                for (size_t n = 0; n < x.size(); ++n)
                {
                    const double top = pre[(size_t) r][n], v = activate (top, layer.activation, r);
                    // After slimming, the gate rows begin at the slimmed bottleneck, not at the
                    // full one. The gate's activation counts its channels from 0 again.
                    const double g =
                        twoHalves ? activate (pre[(size_t) (s.bottleneck + r)][n], layer.secondary, r) : 0.0;
                    // Blending fades between the activated value and the one before activation.
                    // With top = 2, v = 1 and g = 0.25 the result is 0.25 * 1 + 0.75 * 2 = 1.75.
                    activated[(size_t) r][n] = layer.gating == GatingMode::gated ? v * g
                        : layer.gating == GatingMode::blended                    ? g * v + (1.0 - g) * top
                                                                                 : v;
                }
            activated = activationPost (activated, condition);
            head = plus (head, a.head1x1 ? head1x1Post (head1x1 (activated), condition) : activated);
            if (a.layer1x1)
            {
                Rows residual = layer1x1 (activated);
                // The weights of this modulation are read whatever the gating, but it is applied
                // only to blended layers.
                if (layer.gating == GatingMode::blended)
                    residual = layer1x1Post (residual, condition);
                layerIn = plus (layerIn, residual);
            }
        }
        // Comes after the layers both in the file and in the computation, since it turns the
        // finished head sum into the rows the next array starts from.
        carried = readConvolution (reader, a.headInputs(), a.headSize, a.headKernelSize, 1, a.headBias, a.headDilation)
                      .keep (headInputs, s.headSize) (head);
        input = layerIn;
    }
    std::vector<Convolution> headConvolutions;
    int inputs = blueprint.layerArrays.back().headSize;
    for (size_t i = 0; i < blueprint.postHead.kernelSizes.size(); ++i)
    {
        // The last convolution puts out the final channels, the ones before it the inner count.
        // With no kernel sizes nothing is read and the scaled head is the result.
        const int outputs =
            i + 1 == blueprint.postHead.kernelSizes.size() ? blueprint.postHead.outputs : blueprint.postHead.channels;
        headConvolutions.push_back (
            readConvolution (reader, inputs, outputs, blueprint.postHead.kernelSizes[i], 1, true));
        inputs = outputs;
    }
    // The scale is the last weight in the file, though it is applied before the post-head
    // convolutions. They are therefore read into a list first and run afterwards.
    const double scale = reader.take();
    if (! reader.finished())
        throw std::runtime_error ("the weights were not used exactly");
    for (auto& row : carried)
        for (auto& v : row)
            v *= scale;
    // The activation comes before each convolution, so the final output is not passed through it.
    for (const auto& conv : headConvolutions)
        carried = conv (activateRows (carried, blueprint.postHead.activation));
    return carried;
}

inline Rows referenceLstm (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    const int h = blueprint.lstmHiddenSize;
    struct Cell
    {
        std::vector<Signal> w;
        Signal b, hidden, cell;
    };
    std::vector<Cell> cells;
    for (int layer = 0; layer < blueprint.lstmLayers; ++layer)
    {
        // Columns are the layer's inputs followed by its own hidden values. With an input size of
        // 1 and h = 16, the first layer has 17 columns and later ones 32, all with 64 rows.
        const int columns = (layer == 0 ? blueprint.lstmInputSize : h) + h;
        Cell cell;
        cell.w.assign ((size_t) (4 * h), Signal ((size_t) columns));
        for (auto& row : cell.w)
            for (auto& v : row)
                v = reader.take();
        for (auto* v : { &cell.b })
            v->resize ((size_t) (4 * h));
        for (auto& v : cell.b)
            v = reader.take();
        // The starting hidden and cell values come from the file too, after the biases, so the
        // first sample doesn't start from zeros.
        cell.hidden.resize ((size_t) h);
        for (auto& v : cell.hidden)
            v = reader.take();
        cell.cell.resize ((size_t) h);
        for (auto& v : cell.cell)
            v = reader.take();
        cells.push_back (cell);
    }
    const auto head = readConvolution (reader, h, blueprint.outputChannels, 1, 1, true);
    if (! reader.finished())
        throw std::runtime_error ("the weights were not used exactly");

    Rows hidden ((size_t) h, Signal (x.size()));
    for (size_t t = 0; t < x.size(); ++t)
    {
        Signal in { x[t] };
        for (auto& cell : cells)
        {
            Signal xh = in;
            // The order must match the columns of w: input first, then the hidden values left by
            // the previous sample.
            xh.insert (xh.end(), cell.hidden.begin(), cell.hidden.end());
            Signal g ((size_t) (4 * h));
            for (int r = 0; r < 4 * h; ++r)
            {
                double sum = cell.b[(size_t) r];
                for (size_t j = 0; j < xh.size(); ++j)
                    sum += cell.w[(size_t) r][j] * xh[j];
                g[(size_t) r] = sum;
            }
            // The 4 * h sums are four blocks of h: input gate, forget gate, candidate, output
            // gate. They are complete before this loop overwrites the hidden values they were made
            // from. The cell is updated first because the new hidden value uses it.
            for (int i = 0; i < h; ++i)
            {
                const double ig = sigmoid (g[(size_t) i]), fg = sigmoid (g[(size_t) (h + i)]);
                const double cg = std::tanh (g[(size_t) (2 * h + i)]), og = sigmoid (g[(size_t) (3 * h + i)]);
                cell.cell[(size_t) i] = fg * cell.cell[(size_t) i] + ig * cg;
                cell.hidden[(size_t) i] = og * std::tanh (cell.cell[(size_t) i]);
            }
            in = cell.hidden;
        }
        for (int i = 0; i < h; ++i)
            hidden[(size_t) i][t] = in[(size_t) i];
    }
    return head (hidden);
}

inline Rows referenceConvNet (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    const int c = blueprint.convChannels;
    Rows in { x };
    for (int d : blueprint.convDilations)
    {
        // Two taps: the current sample and the one d samples back. The first layer takes the
        // single input row, later ones c rows. With batch normalisation the convolution has no
        // bias in the file.
        const auto conv =
            readConvolution (reader, (int) in.size(), c, 2, blueprint.convGroups, ! blueprint.convBatchNorm, d);
        Rows out = conv (in);
        if (blueprint.convBatchNorm)
        {
            // Stored after the layer's weights as four runs of c values, then one eps for the
            // layer. With mean 1, var 4, eps 0, weight 3 and shift 0.5, a value of 5 becomes 4 / 2
            // * 3 + 0.5 = 6.5.
            Signal mean ((size_t) c), var ((size_t) c), weight ((size_t) c), shift ((size_t) c);
            for (auto* v : { &mean, &var, &weight, &shift })
                for (auto& e : *v)
                    e = reader.take();
            const double eps = reader.take();
            for (int o = 0; o < c; ++o)
                for (auto& v : out[(size_t) o])
                    v = (v - mean[(size_t) o]) / std::sqrt (var[(size_t) o] + eps) * weight[(size_t) o]
                        + shift[(size_t) o];
        }
        in = activateRows (out, blueprint.convActivation);
    }
    Rows y = readConvolution (reader, c, blueprint.outputChannels, 1, 1, true) (in);
    if (! reader.finished())
        throw std::runtime_error ("the weights were not used exactly");
    return y;
}

inline Rows referenceLinear (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    Signal w ((size_t) blueprint.linearReceptiveField);
    for (auto& v : w)
        v = reader.take();
    const double bias = blueprint.linearBias ? reader.take() : 0.0;
    if (! reader.finished())
        throw std::runtime_error ("the weights were not used exactly");
    Rows y ((size_t) blueprint.outputChannels, Signal (x.size(), 0.0));
    for (size_t t = 0; t < x.size(); ++t)
    {
        double sum = bias;
        // w[0] weighs the current sample and later weights older ones. The m <= t test stops at
        // the start of the signal, where t - m would wrap around.
        for (size_t m = 0; m < w.size() && m <= t; ++m)
            sum += w[m] * x[t - m];
        y[0][t] = sum;
    }
    return y;
}

// Every output of the capture at `size`: a container's submodel is the
// first whose maxSize is above the size (else the last), at its full size;
// a slimmable array takes allowed[min (floor (size * count), count - 1)].
inline Rows referenceRows (const NeuralBlueprint& blueprint, const Signal& x, double size)
{
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet:
        {
            std::vector<int> channels;
            for (const auto& a : blueprint.layerArrays)
            {
                // With 3 allowed counts, size 0.5 gives floor (1.5) = 1, the second entry. Size
                // 1.0 gives 3, which the minimum brings back to 2, the last. The size must not be
                // negative.
                const auto& allowed = a.slimChannels;
                const auto count = (long) allowed.size();
                channels.push_back (allowed.empty()
                                        ? a.channels
                                        : allowed[(size_t) std::min ((long) std::floor (size * count), count - 1)]);
            }
            return referenceWaveNet (blueprint, x, channels);
        }
        case NeuralArchitecture::lstm: return referenceLstm (blueprint, x);
        case NeuralArchitecture::convNet: return referenceConvNet (blueprint, x);
        case NeuralArchitecture::linear: return referenceLinear (blueprint, x);
        case NeuralArchitecture::container:
            // The comparison is strict, so a size equal to maxSize moves on to the next submodel.
            // The order of the list matters, as the first match wins.
            for (const auto& s : blueprint.submodels)
                if (size < s.maxSize)
                    return referenceRows (s.model, x);
            return referenceRows (blueprint.submodels.back().model, x);
    }
    // An architecture without a case gives no rows, and referenceForward then throws from at (0).
    return {};
}

inline Signal referenceForward (const NeuralBlueprint& blueprint, const Signal& x, double size = 1.0)
{
    return referenceRows (blueprint, x, size).at (0);
}

} // namespace vrig::test
