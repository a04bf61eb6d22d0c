#pragma once
// What the hand-vectorised kernels share: each loop is written once and
// inlined into every instruction-set variant, which the compiler then builds
// for that variant's instructions. Per-function instruction sets and the CPU
// query are GCC's and Clang's; other compilers build the baseline alone.
#if defined(__GNUC__) || defined(__clang__)
#define VRIG_KERNEL_BODY inline __attribute__ ((always_inline))
#else
#define VRIG_KERNEL_BODY __forceinline
#endif

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VRIG_HAS_AVX2_VARIANT 1
#endif
