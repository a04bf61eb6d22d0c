#pragma once
// The recent past of a causal convolution's input: rows of frames, the
// current block written at `position`, the `history` frames before it kept
// in front. Each row has room for several blocks after the history, so the
// history is copied back to the start only now and then.
#include <algorithm>
#include <cstring>
#include <vector>

namespace vrig
{

class HistoryRows
{
public:
    void configure (int rowCount, int historyFrames) noexcept
    {
        rows = rowCount;
        history = historyFrames;
    }

    void allocate (int maxBlock)
    {
        stride = history + std::max (4 * maxBlock, 1024);
        data.assign ((size_t) rows * (size_t) stride, 0.0f);
        position = history;
    }

    // Before a block of n frames is written: keeps it within the rows.
    void makeRoom (int n) noexcept
    {
        if (position + n <= stride)
            return;
        for (int r = 0; r < rows; ++r)
        {
            float* row = data.data() + (size_t) r * stride;
            std::memmove (row, row + position - history, sizeof (float) * (size_t) history);
        }
        position = history;
    }
    void advance (int n) noexcept { position += n; }

    // The current block's first frame of row 0; rows are `stride` apart.
    float* current() noexcept { return data.data() + position; }
    int getStride() const noexcept { return stride; }
    int getRows() const noexcept { return rows; }

    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        position = history;
    }

    // The state is the history alone: restoring it puts it in front again.
    size_t stateSize() const noexcept { return (size_t) rows * (size_t) history; }
    void save (float*& to) const noexcept
    {
        if (history == 0)
            return;
        for (int r = 0; r < rows; ++r, to += history)
            std::memcpy (to, data.data() + (size_t) r * stride + position - history, sizeof (float) * (size_t) history);
    }
    void load (const float*& from) noexcept
    {
        position = history;
        if (history == 0)
            return;
        for (int r = 0; r < rows; ++r, from += history)
            std::memcpy (data.data() + (size_t) r * stride, from, sizeof (float) * (size_t) history);
    }

private:
    int rows = 0, history = 0, stride = 0, position = 0;
    std::vector<float> data;
};

} // namespace vrig
