/*
 * Checks that the soft clipper meets its limits of 1 and -1 at inputs of 3 and -3 without a jump,
 * and mirrors negative input.
 */
#include "engine/Filters.h"

#include <gtest/gtest.h>

using namespace vrig;

TEST (Filters, SoftClipIsContinuousAndOdd)
{
    EXPECT_FLOAT_EQ (softClip (3.0f), 1.0f);
    EXPECT_FLOAT_EQ (softClip (-3.0f), -1.0f);
    EXPECT_FLOAT_EQ (softClip (0.0f), 0.0f);
    EXPECT_NEAR (softClip (2.9999f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ (softClip (-1.3f), -softClip (1.3f));
}
