/*
 * Replaces the global allocation operators so that heap use on one thread can be counted while a
 * guard object lives. The operators go through malloc and free and raise thread-local counters
 * when counting is on. The guard's constructor zeroes the counters and starts counting, and its
 * destructor stops it.
 */
#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long allocationCount = 0, freeCount = 0;

void* allocate (std::size_t n)
{
    if (counting)
        ++allocationCount;
    // malloc may return null for zero bytes, but operator new must not, so zero asks for one byte.
    if (void* p = std::malloc (n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (counting && p != nullptr)
        ++freeCount;
    std::free (p);
}
} // namespace

void* operator new (std::size_t n) { return allocate (n); }
void* operator new[] (std::size_t n) { return allocate (n); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace vrig::test
{

AllocationGuard::AllocationGuard()
{
    // Flag and counters belong to the thread, not the object, so use one guard at a time.
    allocationCount = freeCount = 0;
    counting = true;
}

AllocationGuard::~AllocationGuard() { counting = false; }

long AllocationGuard::allocations() const noexcept { return allocationCount; }
long AllocationGuard::frees() const noexcept { return freeCount; }

} // namespace vrig::test
