/*
 * Tests `platform::MulDiv`, which computes a×b/c rounded half away from zero over a 64-bit
 * product. It returns −1 when `c` is 0 or when the result does not fit in an int. For example,
 * 2000000000×3 fits in 64 bits, but halving it gives 3000000000, which exceeds an int.
 */
#include "platform/MulDiv.h"

#include <gtest/gtest.h>

TEST(MulDiv, RoundsHalvesAwayFromZeroWithA64BitIntermediate)
{
    struct Case
    {
        int a, b, c, expected;
    };
    const Case cases[] = {
        {24, 120, 96, 30},
        {8, 120, 96, 10},
        {1, 3, 2, 2},
        {-1, 3, 2, -2},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {7, 1, 3, 2},
        {160, 144, 96, 240},
        {1, 1, 0, -1},
        {2000000000, 3, 2, -1},
        {2000000000, 2, 4, 1000000000},
        {-2000000000, 3, 3, -2000000000},
        {870, 192, 96, 1740},
        {13, 168, 96, 23},
        {11, 120, 96, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
        EXPECT_EQ(platform::MulDiv(c.a, c.b, c.c), c.expected);
    }
}
