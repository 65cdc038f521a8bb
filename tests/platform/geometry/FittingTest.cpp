/*
 * Checks fitRect, which scales a source size into a box with its aspect ratio kept and places the
 * result in the box. It is tried under each rounding and centring rule, with the enlargement
 * switch and a minimum size, and with empty input.
 */
#include "platform/geometry/Fitting.h"

#include <gtest/gtest.h>

using platform::FitCentring;
using platform::FitRounding;
using platform::FitRules;

namespace {

// The roundings the callers rely on, each at a size where it parts from the
// others: 3 x 1 into 11 x 11 is scaled by 11 / 3, 2 x 1 into 3 x 3 by 1.5.
TEST(FitRect, EachRoundingAndCentringKeepsItsOwnPixels)
{
    struct Case
    {
        const char* name;
        QSize source;
        QSize box;
        FitRules rules;
        QRect expected;
    };
    // Worked numbers: 1000 x 1 into 100 x 100 scales to 100 x 0.1, which the minimum of 1 raises
    // to one pixel at y = 49. 300 x 200 into 138 x 98 scales by 0.46 to 138 x 92, centred 3 pixels
    // down. 40 x 30 not enlarged stays its size, centred at (60, 45).
    const Case cases[] = {
        {"exact", {3, 1}, {11, 11}, {FitRounding::Exact}, {0, 4, 11, 3}},
        {"truncated, whole pixels", {3, 1}, {11, 11}, {FitRounding::Truncate}, {0, 4, 11, 3}},
        {"truncated, from the scale",
         {3, 1},
         {11, 11},
         {FitRounding::Truncate, FitCentring::FromScale},
         {0, 3, 11, 3}},
        {"halves to even", {3, 1}, {11, 11}, {FitRounding::HalfEven}, {0, 3, 11, 4}},
        {"1.5 rounds to 2", {2, 1}, {3, 3}, {FitRounding::HalfEven}, {0, 0, 3, 2}},
        {"1.5 truncates to 1", {2, 1}, {3, 3}, {FitRounding::Truncate}, {0, 1, 3, 1}},
        {"1.5 truncated, from the scale",
         {2, 1},
         {3, 3},
         {FitRounding::Truncate, FitCentring::FromScale},
         {0, 0, 3, 1}},
        {"a hairline keeps a pixel",
         {1000, 1},
         {100, 100},
         {FitRounding::Exact, FitCentring::WholePixels, true, 1},
         {0, 49, 100, 1}},
        {"not enlarged",
         {40, 30},
         {160, 120},
         {FitRounding::Truncate, FitCentring::FromScale, false},
         {60, 45, 40, 30}},
        {"enlarged", {40, 30}, {160, 120}, {FitRounding::Exact}, {0, 0, 160, 120}},
        {"reduced though not enlarged",
         {300, 200},
         {138, 98},
         {FitRounding::HalfEven, FitCentring::WholePixels, false},
         {0, 3, 138, 92}},
    };
    // The name goes with each failure because the cases share one test.
    for (const Case& c : cases)
        EXPECT_EQ(platform::fitRect(c.source, c.box, c.rules), c.expected) << c.name;
    // A source or box with a zero side yields an empty QRect under every rounding.
    for (const FitRounding rounding :
         {FitRounding::Exact, FitRounding::Truncate, FitRounding::HalfEven}) {
        EXPECT_EQ(platform::fitRect({0, 10}, {100, 100}, {rounding}), QRect());
        EXPECT_EQ(platform::fitRect({10, 10}, {100, 0}, {rounding}), QRect());
    }
}

} // namespace
