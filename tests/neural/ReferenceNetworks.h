/*
 * Computes the output a capture should give, from its weights and a whole input signal.
 * referenceForward picks one function by architecture, and that function reads its weights through
 * a FileOrderReader, so the order of the take calls is the file layout itself and must not be
 * changed. Each of these functions returns an empty signal when weights are left over, which
 * callers have to check for. Samples before the start of the input count as zero, while an LSTM
 * begins from states stored among its weights.
 */
#pragma once
// Plain forward passes of the four capture architectures, in double
// precision with the exact nonlinearities, written straight from the
// capture format: weights are read in file order and every sum is an
// obvious loop over the whole signal. Slow and simple on purpose; the
// networks in neural/ must agree with them.
#include "neural/NeuralBlueprint.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace vrig::test
{

using Signal = std::vector<double>;
using Rows = std::vector<Signal>; // channel by channel

// Hands out the weights one at a time. It holds a reference, so the blueprint must outlive it. A
// list that is too short makes at() throw std::out_of_range, and one that is too long leaves
// finished() false.
struct FileOrderReader
{
    const std::vector<float>& weights;
    size_t next = 0;
    double take() { return weights.at (next++); }
    bool finished() const { return next == weights.size(); }
};

inline double activate (double x, NeuralActivation a)
{
    switch (a)
    {
        case NeuralActivation::tanh: return std::tanh (x);
        case NeuralActivation::hardTanh: return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
        case NeuralActivation::relu: return x > 0.0 ? x : 0.0;
        case NeuralActivation::leakyRelu: return x > 0.0 ? x : 0.01 * x;
        case NeuralActivation::sigmoid: return 1.0 / (1.0 + std::exp (-x));
        case NeuralActivation::silu: return x / (1.0 + std::exp (-x));
    }
    return x;
}

// out[o][t] = bias[o] + sum over i of w[o][i] * in[i][t]; weights stored
// output by output, then the bias when there is one.
inline Rows pointwise (FileOrderReader& reader, const Rows& in, int outputs, bool bias)
{
    const size_t frames = in.empty() ? 0 : in[0].size();
    std::vector<std::vector<double>> w ((size_t) outputs, std::vector<double> (in.size()));
    // All the weights are read before the first bias, which lets the output loop below take its
    // biases one by one.
    for (auto& row : w)
        for (auto& x : row)
            x = reader.take();
    Rows out ((size_t) outputs, Signal (frames, 0.0));
    for (int o = 0; o < outputs; ++o)
    {
        const double b = bias ? reader.take() : 0.0;
        for (size_t t = 0; t < frames; ++t)
        {
            double sum = b;
            for (size_t i = 0; i < in.size(); ++i)
                sum += w[(size_t) o][i] * in[i][t];
            out[(size_t) o][t] = sum;
        }
    }
    return out;
}

inline Signal referenceWaveNet (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    const size_t frames = x.size();
    Rows input { x }, head;
    for (size_t a = 0; a < blueprint.layerArrays.size(); ++a)
    {
        const auto& arr = blueprint.layerArrays[a];
        // A gated layer computes twice the rows: the first c go through the activation, the other
        // c through a sigmoid that scales them.
        const int c = arr.channels, rows = arr.gated ? 2 * c : c, k = arr.kernelSize;
        Rows layerIn = pointwise (reader, input, c, false);
        // The head sum starts at zero for the first array only. Later arrays go on adding to the
        // head output of the one before, so that array's headSize must equal their channel count.
        if (a == 0)
            head.assign ((size_t) c, Signal (frames, 0.0));
        for (int d : arr.dilations)
        {
            std::vector<double> w ((size_t) rows * c * k);
            for (auto& v : w)
                v = reader.take(); // output, input, tap
            Signal bias ((size_t) rows), mix ((size_t) rows);
            for (auto& v : bias)
                v = reader.take();
            for (auto& v : mix)
                v = reader.take();
            Rows z ((size_t) rows, Signal (frames, 0.0));
            for (int o = 0; o < rows; ++o)
                for (size_t t = 0; t < frames; ++t)
                {
                    double sum = bias[(size_t) o] + mix[(size_t) o] * x[t];
                    for (int i = 0; i < c; ++i)
                        for (int tap = 0; tap < k; ++tap)
                        {
                            // The last tap is the current sample and earlier taps reach further
                            // back: with k = 3 and d = 4 they look 8, 4 and 0 samples back. At t =
                            // 5 the first would reach sample -3 and is skipped, which is the same
                            // as silence before the start.
                            const long back = (long) d * (k - 1 - tap);
                            if ((long) t - back >= 0)
                                sum += w[((size_t) o * c + i) * k + tap] * layerIn[(size_t) i][t - back];
                        }
                    z[(size_t) o][t] = sum;
                }
            Rows top ((size_t) c, Signal (frames));
            for (int i = 0; i < c; ++i)
                for (size_t t = 0; t < frames; ++t)
                {
                    double v = activate (z[(size_t) i][t], arr.activation);
                    if (arr.gated)
                        v *= activate (z[(size_t) (c + i)][t], NeuralActivation::sigmoid);
                    top[(size_t) i][t] = v;
                    // The head collects the activated value before the pointwise mix; the mix goes
                    // only into the next layer's input.
                    head[(size_t) i][t] += v;
                }
            // layerIn may change only from here on, because the convolution above reads its past
            // samples for every output row.
            Rows mixed = pointwise (reader, top, c, true);
            for (int i = 0; i < c; ++i)
                for (size_t t = 0; t < frames; ++t)
                    layerIn[(size_t) i][t] += mixed[(size_t) i][t];
        }
        input = layerIn;
        head = pointwise (reader, head, arr.headSize, arr.headBias);
    }
    // The scale comes last in the file, after all the arrays, and applies to the first head
    // channel, which is the output.
    const double scale = reader.take();
    Signal y (frames);
    for (size_t t = 0; t < frames; ++t)
        y[t] = scale * head[0][t];
    return reader.finished() ? y : Signal {};
}

// Runs all the layers for one sample before going on to the next, because each layer's state feeds
// its own next sample. The starting hidden and cell values are read after each layer's biases, and
// the head is read after the last layer.
inline Signal referenceLstm (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    const int h = blueprint.lstmHiddenSize;
    struct Cell
    {
        std::vector<std::vector<double>> w;
        Signal b, hidden, cell;
    };
    std::vector<Cell> cells;
    for (int layer = 0; layer < blueprint.lstmLayers; ++layer)
    {
        // A row covers the layer's input followed by its own hidden state: a first layer with one
        // input and 12 hidden values has 13 columns.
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
        cell.hidden.resize ((size_t) h);
        for (auto& v : cell.hidden)
            v = reader.take();
        cell.cell.resize ((size_t) h);
        for (auto& v : cell.cell)
            v = reader.take();
        cells.push_back (cell);
    }
    Signal headW ((size_t) h);
    for (auto& v : headW)
        v = reader.take();
    const double headB = reader.take();
    if (! reader.finished())
        return {};

    Signal y (x.size());
    for (size_t t = 0; t < x.size(); ++t)
    {
        // One sample enters the first layer, which fits its columns when lstmInputSize is 1. Each
        // layer then passes its new hidden state to the next within the same sample.
        Signal in { x[t] };
        for (auto& cell : cells)
        {
            Signal xh = in;
            xh.insert (xh.end(), cell.hidden.begin(), cell.hidden.end());
            // All the sums are taken from the old hidden state before the loop below changes it.
            // The rows come in groups of h: input gate, forget gate, new cell content, output
            // gate.
            Signal g ((size_t) (4 * h));
            for (int r = 0; r < 4 * h; ++r)
            {
                double sum = cell.b[(size_t) r];
                for (size_t j = 0; j < xh.size(); ++j)
                    sum += cell.w[(size_t) r][j] * xh[j];
                g[(size_t) r] = sum;
            }
            for (int i = 0; i < h; ++i)
            {
                const double ig = activate (g[(size_t) i], NeuralActivation::sigmoid);
                const double fg = activate (g[(size_t) (h + i)], NeuralActivation::sigmoid);
                const double cg = std::tanh (g[(size_t) (2 * h + i)]);
                const double og = activate (g[(size_t) (3 * h + i)], NeuralActivation::sigmoid);
                cell.cell[(size_t) i] = fg * cell.cell[(size_t) i] + ig * cg;
                cell.hidden[(size_t) i] = og * std::tanh (cell.cell[(size_t) i]);
            }
            in = cell.hidden;
        }
        double sum = headB;
        for (int i = 0; i < h; ++i)
            sum += headW[(size_t) i] * in[(size_t) i];
        y[t] = sum;
    }
    return y;
}

inline Signal referenceConvNet (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    const int c = blueprint.convChannels;
    const size_t frames = x.size();
    Rows in { x };
    for (int d : blueprint.convDilations)
    {
        const size_t inputs = in.size();
        // Each pair of input and output has two taps: the first weighs the sample d back, the
        // second the current one.
        std::vector<double> w ((size_t) c * inputs * 2);
        for (auto& v : w)
            v = reader.take(); // output, input, tap
        // With batch norm the file has no bias here, so it stays zero and the shift takes its
        // place.
        Signal bias ((size_t) c, 0.0);
        if (! blueprint.convBatchNorm)
            for (auto& v : bias)
                v = reader.take();
        Rows out ((size_t) c, Signal (frames));
        for (int o = 0; o < c; ++o)
            for (size_t t = 0; t < frames; ++t)
            {
                double sum = bias[(size_t) o];
                for (size_t i = 0; i < inputs; ++i)
                {
                    if ((long) t - d >= 0)
                        sum += w[((size_t) o * inputs + i) * 2] * in[i][t - (size_t) d];
                    sum += w[((size_t) o * inputs + i) * 2 + 1] * in[i][t];
                }
                out[(size_t) o][t] = sum;
            }
        if (blueprint.convBatchNorm)
        {
            Signal mean ((size_t) c), var ((size_t) c), weight ((size_t) c), shift ((size_t) c);
            for (auto* v : { &mean, &var, &weight, &shift })
                for (auto& e : *v)
                    e = reader.take();
            // One epsilon serves the whole block, and var + eps must be positive. With mean 1,
            // variance 4, weight 3, shift 0.5 and a negligible epsilon, 5 becomes (5 - 1) / 2 * 3
            // + 0.5 = 6.5. The activation is applied after this.
            const double eps = reader.take();
            for (int o = 0; o < c; ++o)
                for (auto& v : out[(size_t) o])
                    v = (v - mean[(size_t) o]) / std::sqrt (var[(size_t) o] + eps) * weight[(size_t) o]
                        + shift[(size_t) o];
        }
        for (auto& row : out)
            for (auto& v : row)
                v = activate (v, blueprint.convActivation);
        in = out;
    }
    Rows y = pointwise (reader, in, 1, true);
    return reader.finished() ? y[0] : Signal {};
}

inline Signal referenceLinear (const NeuralBlueprint& blueprint, const Signal& x)
{
    FileOrderReader reader { blueprint.weights };
    Signal w ((size_t) blueprint.linearReceptiveField);
    for (auto& v : w)
        v = reader.take();
    const double bias = blueprint.linearBias ? reader.take() : 0.0;
    Signal y (x.size());
    for (size_t t = 0; t < x.size(); ++t)
    {
        double sum = bias;
        // w[0] goes with the current sample: with w = { 0.5, 0.25 } and x = { 1, 2 }, y[1] is 0.5
        // * 2 + 0.25 * 1 = 1.25. The m <= t test stops the sum at the first sample, where t - m
        // would otherwise wrap round.
        for (size_t m = 0; m < w.size() && m <= t; ++m)
            sum += w[m] * x[t - m];
        y[t] = sum;
    }
    return reader.finished() ? y : Signal {};
}

inline Signal referenceForward (const NeuralBlueprint& blueprint, const Signal& x)
{
    switch (blueprint.architecture)
    {
        case NeuralArchitecture::waveNet: return referenceWaveNet (blueprint, x);
        case NeuralArchitecture::lstm: return referenceLstm (blueprint, x);
        case NeuralArchitecture::convNet: return referenceConvNet (blueprint, x);
        case NeuralArchitecture::linear: return referenceLinear (blueprint, x);
    }
    // A value outside the enum gives an empty signal, the same answer as leftover weights.
    return {};
}

} // namespace vrig::test
