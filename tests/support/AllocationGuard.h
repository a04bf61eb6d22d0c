#pragma once
// Counts heap allocations and frees made by the current thread while a
// guard is alive, through the test binary's replacement of the global
// operator new and delete. Real-time code must leave every count at 0.
#include <cstddef>

namespace vrig::test
{

struct AllocationGuard
{
    AllocationGuard();
    ~AllocationGuard();
    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

    long allocations() const noexcept;
    long frees() const noexcept;
    // Allocations and frees together.
    long heapCalls() const noexcept;
    // Size in bytes of the largest single request.
    std::size_t largestRequest() const noexcept;
    // The most bytes held at once by what this thread allocated while the
    // guard lived (less what it freed meanwhile).
    std::size_t peakBytes() const noexcept;
};

} // namespace vrig::test
