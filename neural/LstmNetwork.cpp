/*
 * Passes each input sample through the cells in order and takes a weighted sum of the last hidden
 * state as output. The recurrence makes each sample depend on the one before, so processBlock
 * loops over time outside and over layers inside. The cells share the gates and inputAndHidden
 * scratch buffers, which step overwrites on each call. Only hidden and cell carry memory from
 * sample to sample, and these are what clearState, saveState and loadState handle.
 */
#include "neural/LstmNetwork.h"

#include <algorithm>

namespace vrig
{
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
        // Reading goes along rows and storing along columns. With H = 2 and one input there are 8
        // rows and 3 columns, so row 3 of column 2 is read at index 3 * 3 + 2 = 11 but kept at 2 *
        // 8 + 3 = 19.
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < columns; ++j)
                cell.weights[(size_t) j * rows + r] = take();
        cell.bias.resize ((size_t) rows);
        for (auto& b : cell.bias)
            b = take();
        // The initial states come from the weight list and need not be zero, so clearState copies
        // them back instead of filling with zeros.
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
    // Sized for the widest layer: the first takes lstmInputSize inputs, later ones H, and each
    // appends H hidden values.
    inputAndHidden.assign ((size_t) (h + std::max (h, blueprint.lstmInputSize)), 0.0f);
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
        // Hidden comes before cell, the order in which saveState writes them.
        std::copy (from, from + hiddenSize, cell.hidden.begin());
        std::copy (from + hiddenSize, from + 2 * hiddenSize, cell.cell.begin());
        from += 2 * hiddenSize;
    }
}

void LstmNetwork::step (Cell& c, const float* input) noexcept
{
    // The gates from the input and the previous hidden state, side by side.
    std::copy (input, input + c.inputs, inputAndHidden.begin());
    std::copy (c.hidden.begin(), c.hidden.end(), inputAndHidden.begin() + c.inputs);
    kernels.multiplyFrame (c.weights.data(), 4 * hiddenSize, c.inputs + hiddenSize, inputAndHidden.data(),
                           c.bias.data(), gates.data());
    kernels.lstmUpdate (gates.data(), c.cell.data(), c.hidden.data(), hiddenSize);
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
            // The next layer reads this hidden state as already updated for the same sample. After
            // the loop, input points at the last cell's, which the head reads.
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
