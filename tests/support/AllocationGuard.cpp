/*
 * Routes the global new and delete through malloc and free, with each block's size kept in front
 * of it. The counters belong to the thread and move only while an AllocationGuard has counting
 * switched on. Guards hold no data of their own, so a thread can use just one at a time: a second
 * would reset the first one's counts and stop its counting when it ends.
 */
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <cstring>
#include <new>

// This file replaces the global operator new and delete, so it is linked
// into each test program once, through the test support library.
namespace
{
thread_local bool counting = false;
thread_local long allocationCount = 0, freeCount = 0;
thread_local std::size_t largest = 0;
thread_local long long liveBytes = 0, peakLive = 0;

// Each block carries its size in front, keeping malloc's alignment, so that
// a free knows how much it returns.
constexpr std::size_t header = 16;

void countAllocation (std::size_t size)
{
    if (! counting)
        return;
    ++allocationCount;
    if (size > largest)
        largest = size;
    liveBytes += (long long) size;
    if (liveBytes > peakLive)
        peakLive = liveBytes;
}

void* allocateOrNull (std::size_t size) noexcept
{
    // Keeps size + header from wrapping round: a size 15 below the maximum would add up to 0, and
    // malloc would hand out a tiny block.
    if (size > (std::size_t) -1 - header)
        return nullptr;
    auto* block = static_cast<unsigned char*> (std::malloc (size + header));
    if (block == nullptr)
        return nullptr;
    countAllocation (size);
    // Stored even while nothing is counted, because the block may be freed later under a guard.
    std::memcpy (block, &size, sizeof (size));
    return block + header;
}

void* allocate (std::size_t size)
{
    if (void* p = allocateOrNull (size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (p == nullptr)
        return;
    auto* block = static_cast<unsigned char*> (p) - header;
    if (counting)
    {
        ++freeCount;
        std::size_t size = 0;
        std::memcpy (&size, block, sizeof (size));
        // Blocks from before the guard are subtracted too, so this can drop below zero. peakLive
        // starts at 0 and only rises, so it never turns negative.
        liveBytes -= (long long) size;
    }
    std::free (block);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace vrig::test
{

AllocationGuard::AllocationGuard()
{
    allocationCount = freeCount = 0;
    largest = 0;
    liveBytes = peakLive = 0;
    counting = true;
}

AllocationGuard::~AllocationGuard() { counting = false; }

long AllocationGuard::allocations() const noexcept { return allocationCount; }
long AllocationGuard::frees() const noexcept { return freeCount; }
long AllocationGuard::heapCalls() const noexcept { return allocationCount + freeCount; }
std::size_t AllocationGuard::largestRequest() const noexcept { return largest; }
std::size_t AllocationGuard::peakBytes() const noexcept { return (std::size_t) peakLive; }

} // namespace vrig::test
