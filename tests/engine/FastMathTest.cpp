// The polynomial log2 and exp2 against the library's, over every input the
// stages can give them.
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace vrig;

TEST (FastMath, Log2IsWithinTwoTenthsOfAMillionthOrOneRoundingOfTheResult)
{
    // Every 31st float from the smallest normal to the largest: all exponents
    // and a fine comb of mantissas.
    for (uint32_t bits = floatBits (FLT_MIN); bits < floatBits (FLT_MAX); bits += 31)
    {
        const float x = bitsToFloat (bits);
        const double exact = std::log2 ((double) x);
        const double error = std::fabs ((double) fastLog2 (x) - exact);
        ASSERT_LE (error, 1.5e-7 + std::ldexp (std::fabs (exact), -24)) << "x " << x;
    }

    // Around 1, where the result is small, the error is absolute.
    for (float x = 0.5f; x < 2.0f; x = std::nextafter (x, 4.0f))
        ASSERT_NEAR (fastLog2 (x), std::log2 ((double) x), 1.5e-7) << "x " << x;
    EXPECT_EQ (fastLog2 (1.0f), 0.0f);
    EXPECT_EQ (fastLog2 (0.25f), -2.0f);
}

TEST (FastMath, Exp2IsWithinTwoTenthsOfAMillionthRelative)
{
    for (double x = -126.0; x <= 127.0; x += 3.7e-5)
    {
        const float xf = (float) x;
        ASSERT_NEAR (fastExp2 (xf) / std::exp2 ((double) xf), 1.0, 2e-7) << "x " << xf;
    }
    // Whole powers come out exact; beyond the range it clamps.
    EXPECT_EQ (fastExp2 (0.0f), 1.0f);
    EXPECT_EQ (fastExp2 (-10.0f), 1.0f / 1024.0f);
    EXPECT_EQ (fastExp2 (-1000.0f), fastExp2 (-126.0f));
    EXPECT_GT (fastExp2 (-1000.0f), 0.0f);
    EXPECT_EQ (fastExp2 (1000.0f), fastExp2 (127.0f));
    EXPECT_TRUE (std::isfinite (fastExp2 (1000.0f)));
    EXPECT_EQ (fastExp2 (std::nanf ("")), fastExp2 (-126.0f));
}

TEST (FastMath, TanhIsWithinHalfAMillionthAndSaturatesExactly)
{
    for (double x = -12.0; x <= 12.0; x += 1.3e-6)
    {
        const float xf = (float) x;
        const double exact = std::tanh ((double) xf);
        ASSERT_NEAR (fastTanh (xf), exact, std::fabs (xf) <= 1.0f ? 2e-7 : 4.5e-7) << "x " << xf;
        ASSERT_EQ (fastTanh (-xf), -fastTanh (xf)) << "x " << xf;
    }
    // Small inputs keep their relative accuracy.
    for (float x = 1e-30f; x < 1e-2f; x *= 1.01f)
        ASSERT_NEAR (fastTanh (x) / std::tanh ((double) x), 1.0, 3e-7) << "x " << x;
    for (const float big : { 7.91f, 9.0f, 1e30f, INFINITY })
    {
        EXPECT_EQ (fastTanh (big), 1.0f) << big;
        EXPECT_EQ (fastTanh (-big), -1.0f) << big;
    }
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}
