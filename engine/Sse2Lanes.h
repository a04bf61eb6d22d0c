#pragma once
// Four floats, four ints and two doubles in one SSE2 register, with the
// operators GCC's and Clang's vector extensions give their vector types.
// This is what compilers without those extensions (MSVC) build the
// hand-vectorised stages with. Every operation is the same IEEE operation
// lane by lane as the extension's, so the two give the same bits; a test
// holds them to that on GCC.
#include <emmintrin.h>

namespace vrig::sse2
{

// A lane of a vector as an assignable value. Lanes are read and written
// with shuffles and masks rather than through memory, which for a constant
// lane (as nearly every access in the stages is) folds to one or two
// instructions and keeps the vector in its register.
template <typename Vector, typename Scalar>
struct LaneRef
{
    Vector& vector;
    int index;

    operator Scalar() const noexcept { return vector.get (index); }
    LaneRef& operator= (Scalar x) noexcept
    {
        vector.set (index, x);
        return *this;
    }
    LaneRef& operator= (const LaneRef& other) noexcept { return *this = (Scalar) other; }
};

// All ones in the lanes equal to index, for 32-bit lanes.
inline __m128i laneMask (__m128i laneNumbers, int index) noexcept
{
    return _mm_cmpeq_epi32 (laneNumbers, _mm_set1_epi32 (index));
}

struct Int4
{
    __m128i v;

    Int4() noexcept : v (_mm_setzero_si128()) {}
    Int4 (int a, int b, int c, int d) noexcept : v (_mm_setr_epi32 (a, b, c, d)) {}
    explicit Int4 (__m128i x) noexcept : v (x) {}

    int get (int i) const noexcept
    {
        switch (i)
        {
            case 0: return _mm_cvtsi128_si32 (v);
            case 1: return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 1));
            case 2: return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 2));
            default: return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, 3));
        }
    }

    void set (int i, int x) noexcept
    {
        const __m128i m = laneMask (_mm_setr_epi32 (0, 1, 2, 3), i);
        v = _mm_or_si128 (_mm_and_si128 (m, _mm_set1_epi32 (x)), _mm_andnot_si128 (m, v));
    }

    LaneRef<Int4, int> operator[] (int i) noexcept { return { *this, i }; }
    int operator[] (int i) const noexcept { return get (i); }
};

struct Float4
{
    __m128 v;

    Float4() noexcept : v (_mm_setzero_ps()) {}
    Float4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}
    explicit Float4 (__m128 x) noexcept : v (x) {}

    float get (int i) const noexcept
    {
        switch (i)
        {
            case 0: return _mm_cvtss_f32 (v);
            case 1: return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1));
            case 2: return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 2));
            default: return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 3));
        }
    }

    void set (int i, float x) noexcept
    {
        const __m128 m = _mm_castsi128_ps (laneMask (_mm_setr_epi32 (0, 1, 2, 3), i));
        v = _mm_or_ps (_mm_and_ps (m, _mm_set1_ps (x)), _mm_andnot_ps (m, v));
    }

    LaneRef<Float4, float> operator[] (int i) noexcept { return { *this, i }; }
    float operator[] (int i) const noexcept { return get (i); }

    Float4& operator+= (Float4 o) noexcept
    {
        v = _mm_add_ps (v, o.v);
        return *this;
    }
};

struct Double2
{
    __m128d v;

    Double2() noexcept : v (_mm_setzero_pd()) {}
    Double2 (double a, double b) noexcept : v (_mm_setr_pd (a, b)) {}
    explicit Double2 (__m128d x) noexcept : v (x) {}

    double get (int i) const noexcept { return _mm_cvtsd_f64 (i == 0 ? v : _mm_unpackhi_pd (v, v)); }

    void set (int i, double x) noexcept
    {
        const __m128d m = _mm_castsi128_pd (laneMask (_mm_setr_epi32 (0, 0, 1, 1), i));
        v = _mm_or_pd (_mm_and_pd (m, _mm_set1_pd (x)), _mm_andnot_pd (m, v));
    }

    LaneRef<Double2, double> operator[] (int i) noexcept { return { *this, i }; }
    double operator[] (int i) const noexcept { return get (i); }
};

// A scalar operand is spread over every lane, as the extensions do.
inline Float4 spread (float s) noexcept { return Float4 (_mm_set1_ps (s)); }

inline Float4 operator+ (Float4 a, Float4 b) noexcept { return Float4 (_mm_add_ps (a.v, b.v)); }
inline Float4 operator- (Float4 a, Float4 b) noexcept { return Float4 (_mm_sub_ps (a.v, b.v)); }
inline Float4 operator* (Float4 a, Float4 b) noexcept { return Float4 (_mm_mul_ps (a.v, b.v)); }
inline Float4 operator/ (Float4 a, Float4 b) noexcept { return Float4 (_mm_div_ps (a.v, b.v)); }
inline Float4 operator+ (Float4 a, float s) noexcept { return a + spread (s); }
inline Float4 operator* (float s, Float4 a) noexcept { return spread (s) * a; }
inline Float4 operator- (Float4 a) noexcept { return Float4 (_mm_xor_ps (a.v, _mm_set1_ps (-0.0f))); }

// Comparisons give all ones where true, zero where false (or NaN).
inline Int4 operator<(Float4 a, Float4 b) noexcept { return Int4 (_mm_castps_si128 (_mm_cmplt_ps (a.v, b.v))); }
inline Int4 operator> (Float4 a, Float4 b) noexcept { return Int4 (_mm_castps_si128 (_mm_cmpgt_ps (a.v, b.v))); }
inline Int4 operator>= (Float4 a, Float4 b) noexcept { return Int4 (_mm_castps_si128 (_mm_cmpge_ps (a.v, b.v))); }

inline Double2 operator+ (Double2 a, Double2 b) noexcept { return Double2 (_mm_add_pd (a.v, b.v)); }
inline Double2 operator- (Double2 a, Double2 b) noexcept { return Double2 (_mm_sub_pd (a.v, b.v)); }
inline Double2 operator* (Double2 a, Double2 b) noexcept { return Double2 (_mm_mul_pd (a.v, b.v)); }

// a where the mask is set, b elsewhere; masks are all ones or zero per lane.
inline Float4 select (Int4 mask, Float4 a, Float4 b) noexcept
{
    const __m128 m = _mm_castsi128_ps (mask.v);
    return Float4 (_mm_or_ps (_mm_and_ps (m, a.v), _mm_andnot_ps (m, b.v)));
}

inline Float4 loadFloat4 (const float* p) noexcept { return Float4 (_mm_loadu_ps (p)); }
inline void storeFloat4 (float* p, Float4 x) noexcept { _mm_storeu_ps (p, x.v); }

inline Float4 squareRoot (Float4 x) noexcept { return Float4 (_mm_sqrt_ps (x.v)); }
inline Float4 absolute (Float4 x) noexcept { return Float4 (_mm_andnot_ps (_mm_set1_ps (-0.0f), x.v)); }

} // namespace vrig::sse2
