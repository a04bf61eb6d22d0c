#pragma once
// Counts heap allocations and frees made on the calling thread while armed,
// to prove that the audio path never touches the heap.
#include <atomic>

namespace vrig::testing
{

struct AllocationGuard
{
    AllocationGuard();
    ~AllocationGuard();
    long count() const;
};

} // namespace vrig::testing
