/*
 * Replaces the global operator new and delete of the program it is linked into, so that a test can
 * count heap calls. The guard's constructor zeroes the count and arms it, and its destructor
 * disarms it; in between, the operators add one for each request and each non-null release. Flag
 * and count are per thread, so other threads do not disturb the number.
 */
#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local long heapCalls = 0;

void* allocate (std::size_t size)
{
    if (armed)
        ++heapCalls;
    // malloc (0) may return null, which would look like a failure, so an empty request asks for
    // one byte.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    if (armed && p != nullptr)
        ++heapCalls;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (armed)
        ++heapCalls;
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }

namespace vrig::testing
{
AllocationGuard::AllocationGuard()
{
    heapCalls = 0;
    armed = true;
}

AllocationGuard::~AllocationGuard() { armed = false; }

long AllocationGuard::count() const { return heapCalls; }
} // namespace vrig::testing
