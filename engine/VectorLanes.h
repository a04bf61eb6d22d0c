#pragma once
// The vector types of the hand-vectorised stages. GCC and Clang give them
// as vector extensions; other compilers (MSVC) get SSE2 wrappers with the
// same operators and results. The stages use only what both offer:
// element access, arithmetic, comparisons into masks, and the functions
// loadFloat4, storeFloat4, select, squareRoot and absolute.
// VRIG_SSE2_LANES picks the wrappers on GCC and Clang as well, so that
// their path is built and tested here.
#if (defined(__GNUC__) || defined(__clang__)) && ! defined(VRIG_SSE2_LANES)
#define VRIG_VECTOR_EXTENSIONS 1
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#else
#include "engine/Sse2Lanes.h"
#endif

namespace vrig
{
#ifdef VRIG_VECTOR_EXTENSIONS

typedef float Float4 __attribute__ ((vector_size (16)));
typedef int Int4 __attribute__ ((vector_size (16)));
typedef double Double2 __attribute__ ((vector_size (16)));

// a where the mask is set, b elsewhere; masks are all ones or zero per lane.
inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept { return mask ? a : b; }

// Four floats from or to memory of any alignment.
inline Float4 loadFloat4 (const float* p) noexcept
{
    Float4 x;
    std::memcpy (&x, p, sizeof (x));
    return x;
}

inline void storeFloat4 (float* p, Float4 x) noexcept { std::memcpy (p, &x, sizeof (x)); }

inline Float4 squareRoot (Float4 x) noexcept
{
#if defined(__SSE2__)
    return (Float4) _mm_sqrt_ps ((__m128) x);
#else
    for (int l = 0; l < 4; ++l)
        x[l] = std::sqrt (x[l]);
    return x;
#endif
}

inline Float4 absolute (Float4 x) noexcept { return (Float4) ((Int4) x & 0x7fffffff); }

#else

using sse2::absolute;
using sse2::Double2;
using sse2::Float4;
using sse2::Int4;
using sse2::loadFloat4;
using sse2::select;
using sse2::squareRoot;
using sse2::storeFloat4;

#endif
} // namespace vrig
