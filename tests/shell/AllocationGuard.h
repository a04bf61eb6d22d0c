#pragma once
// Counts heap allocations and frees made on the calling thread while armed,
// to prove that the audio path never touches the heap.
#include <cstddef>

namespace vrig::testing
{

struct AllocationGuard
{
    AllocationGuard();
    ~AllocationGuard();
    long count() const;
    // Size in bytes of the largest single request while armed.
    std::size_t largestRequest() const;
};

} // namespace vrig::testing
