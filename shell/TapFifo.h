#pragma once
// Lock-free single-producer single-consumer sample channel from the audio
// thread to the editor. A full FIFO drops samples: the audio thread never
// waits for a slow or closed editor.
#include <juce_core/juce_core.h>

#include <array>

namespace vrig
{

class TapFifo
{
public:
    static constexpr int capacity = 32768;

    // Audio thread: writes what fits, drops the rest.
    void push (const float* samples, int count) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (count, start1, size1, start2, size2);
        std::copy (samples, samples + size1, buffer.begin() + start1);
        std::copy (samples + size1, samples + size1 + size2, buffer.begin() + start2);
        fifo.finishedWrite (size1 + size2);
    }

    // Reader: takes up to maxCount samples, oldest first; returns how many.
    int pull (float* dest, int maxCount) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (maxCount, start1, size1, start2, size2);
        std::copy (buffer.begin() + start1, buffer.begin() + start1 + size1, dest);
        std::copy (buffer.begin() + start2, buffer.begin() + start2 + size2, dest + size1);
        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    int available() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<float, capacity> buffer {};
};

} // namespace vrig
