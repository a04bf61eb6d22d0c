/*
 * Routes the program's new and delete through malloc and free and counts the calls while a guard
 * is alive. The guard's constructor clears the counters and turns counting on, the operators add
 * to them, and the destructor turns it off.
 */
#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

// This file replaces the global operator new and delete, so it is linked
// into each test program once, through the test support library.
namespace
{
// Per thread, so work on other threads neither adds to a guard's counts nor needs locking.
thread_local bool counting = false;
thread_local long allocationCount = 0, freeCount = 0;
thread_local std::size_t largest = 0;

void countAllocation (std::size_t size)
{
    if (! counting)
        return;
    ++allocationCount;
    if (size > largest)
        largest = size;
}

void* allocate (std::size_t size)
{
    countAllocation (size);
    // malloc may return null for zero bytes, which would look like a failure here, so one byte is
    // requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting null is legal and frees nothing, so it is not counted.
    if (counting && p != nullptr)
        ++freeCount;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // Counted like the throwing form, but a failure returns null.
    countAllocation (size);
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace vrig::test
{

AllocationGuard::AllocationGuard()
{
    // Guards on one thread must not be nested: an inner one would clear the outer one's counts
    // here and stop its counting when it ends.
    allocationCount = freeCount = 0;
    largest = 0;
    counting = true;
}

AllocationGuard::~AllocationGuard() { counting = false; }

long AllocationGuard::allocations() const noexcept { return allocationCount; }
long AllocationGuard::frees() const noexcept { return freeCount; }
long AllocationGuard::heapCalls() const noexcept { return allocationCount + freeCount; }
std::size_t AllocationGuard::largestRequest() const noexcept { return largest; }

} // namespace vrig::test
