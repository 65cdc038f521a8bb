/*
 * Checks nearestDisplay, which returns the index of the screen rect that holds a point, or else of
 * the closest one. A tie goes to the first, and an empty list gives -1.
 */
#include "platform/geometry/NearestDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(NearestDisplay, TheDisplayHoldingThePointElseTheClosestFirstOfEquals)
{
    const QList<QRect> sideBySide = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const struct
    {
        QPoint point;
        int expected;
    } cases[] = {
        {{100, 100}, 0},   {{2000, 500}, 1}, {{1919, 1079}, 0},
        {{1920, 1050}, 0}, {{-50, -50}, 0},  {{5000, 2000}, 1},
    };
    // (1920, 1050) is one pixel right of the first screen but below the second's 1024 rows, so it
    // goes to the first.
    for (const auto& c : cases)
        EXPECT_EQ(platform::nearestDisplay(sideBySide, c.point), c.expected)
            << c.point.x() << "," << c.point.y();
    EXPECT_EQ(platform::nearestDisplay({}, {0, 0}), -1);
    // 51 pixels from either: the first is taken.
    EXPECT_EQ(platform::nearestDisplay({{0, 0, 100, 100}, {201, 0, 100, 100}}, {150, 50}), 0);
    EXPECT_EQ(platform::nearestDisplay({{0, 0, 100, 100}, {201, 0, 100, 100}}, {151, 50}), 1);
}

} // namespace
