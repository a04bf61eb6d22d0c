#include "neural/LstmNetwork.h"

#include "engine/FastMath.h"

#include <algorithm>

namespace vrig
{
namespace
{
inline float sigmoid (float x) noexcept { return 0.5f + 0.5f * fastTanh (0.5f * x); }
} // namespace

LstmNetwork::LstmNetwork (const NeuralBlueprint& blueprint, const NeuralKernels& k)
    : NeuralNetwork (k, prewarmSamples (blueprint), outputCount (blueprint)), hiddenSize (blueprint.lstmHiddenSize)
{
    size_t next = 0;
    auto take = [&] { return next < blueprint.weights.size() ? blueprint.weights[next++] : 0.0f; };
    const int h = hiddenSize, rows = 4 * h;
    for (int layer = 0; layer < blueprint.lstmLayers; ++layer)
    {
        Cell cell;
        cell.inputs = layer == 0 ? blueprint.lstmInputSize : h;
        const int columns = cell.inputs + h;
        // Stored row by row over [input, hidden]; kept column by column.
        cell.weights.assign ((size_t) rows * columns, 0.0f);
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < columns; ++j)
                cell.weights[(size_t) j * rows + r] = take();
        cell.bias.resize ((size_t) rows);
        for (auto& b : cell.bias)
            b = take();
        cell.initialHidden.resize ((size_t) h);
        for (auto& v : cell.initialHidden)
            v = take();
        cell.initialCell.resize ((size_t) h);
        for (auto& v : cell.initialCell)
            v = take();
        cell.hidden = cell.initialHidden;
        cell.cell = cell.initialCell;
        cells.push_back (std::move (cell));
    }
    headWeights.resize ((size_t) h * getOutputs());
    for (auto& w : headWeights)
        w = take();
    headBias.resize ((size_t) getOutputs());
    for (auto& b : headBias)
        b = take();
    gates.assign ((size_t) rows, 0.0f);
}

void LstmNetwork::clearState() noexcept
{
    for (auto& cell : cells)
    {
        std::copy (cell.initialHidden.begin(), cell.initialHidden.end(), cell.hidden.begin());
        std::copy (cell.initialCell.begin(), cell.initialCell.end(), cell.cell.begin());
    }
}

size_t LstmNetwork::stateSize() const noexcept { return cells.size() * 2 * (size_t) hiddenSize; }

void LstmNetwork::saveState (float*& to) const noexcept
{
    for (const auto& cell : cells)
    {
        to = std::copy (cell.hidden.begin(), cell.hidden.end(), to);
        to = std::copy (cell.cell.begin(), cell.cell.end(), to);
    }
}

void LstmNetwork::loadState (const float*& from) noexcept
{
    for (auto& cell : cells)
    {
        std::copy (from, from + hiddenSize, cell.hidden.begin());
        std::copy (from + hiddenSize, from + 2 * hiddenSize, cell.cell.begin());
        from += 2 * hiddenSize;
    }
}

void LstmNetwork::step (Cell& c, const float* input) noexcept
{
    const int h = hiddenSize, rows = 4 * h;
    float* g = gates.data();
    std::copy (c.bias.begin(), c.bias.end(), g);
    const float* w = c.weights.data();
    for (int j = 0; j < c.inputs; ++j, w += rows)
    {
        const float x = input[j];
        for (int r = 0; r < rows; ++r)
            g[r] += w[r] * x;
    }
    for (int j = 0; j < h; ++j, w += rows)
    {
        const float x = c.hidden[(size_t) j];
        for (int r = 0; r < rows; ++r)
            g[r] += w[r] * x;
    }
    float* cellState = c.cell.data();
    float* hidden = c.hidden.data();
    for (int i = 0; i < h; ++i)
    {
        const float inputGate = sigmoid (g[i]), forget = sigmoid (g[h + i]);
        const float candidate = fastTanh (g[2 * h + i]), output = sigmoid (g[3 * h + i]);
        cellState[i] = forget * cellState[i] + inputGate * candidate;
        hidden[i] = output * fastTanh (cellState[i]);
    }
}

void LstmNetwork::processBlock (const float* in, float* out, int outStride, int n) noexcept
{
    const int outputs = getOutputs();
    for (int t = 0; t < n; ++t)
    {
        const float x = in[t];
        const float* input = &x;
        for (auto& cell : cells)
        {
            step (cell, input);
            input = cell.hidden.data();
        }
        for (int o = 0; o < outputs; ++o)
        {
            const float* w = headWeights.data() + (size_t) o * hiddenSize;
            float y = headBias[(size_t) o];
            for (int i = 0; i < hiddenSize; ++i)
                y += w[i] * input[i];
            out[(long) o * outStride + t] = y;
        }
    }
}

} // namespace vrig
