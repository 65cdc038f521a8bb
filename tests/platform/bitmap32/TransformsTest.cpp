/*
 * Checks the in-place flips and quarter turns of Bitmap32 against hand-worked results on a tiny
 * numbered picture. It then checks on a larger picture that inverse and repeated quarter turns
 * restore every pixel, comparing pixels as the flat run from bits().
 */
#include "platform/bitmap32/Transforms.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

// A 3 x 2 picture whose pixels are numbered 1..6 row by row:
//   1 2 3
//   4 5 6
Bitmap32 numbered()
{
    Bitmap32 b(3, 2);
    for (int i = 0; i < 6; ++i)
        b.setPixel(i % 3, i / 3, Color32(i + 1));
    return b;
}

std::vector<Color32> rows(const Bitmap32& b)
{
    // Reads width × height values straight from bits(), so it treats the pixels as rows packed
    // with no gap between them.
    return {b.bits(), b.bits() + b.width() * b.height()};
}

TEST(Transforms, FlipsAndTurns)
{
    struct Case
    {
        const char* name;
        std::function<void(Bitmap32&)> apply;
        QSize size;
        std::vector<Color32> pixels;
    };
    // rotate90 turns clockwise: the new top row 4 1 is the old left column read bottom to top, and
    // the size becomes 2 × 3.
    const Case cases[] = {
        {"flipHorizontal", flipHorizontal, {3, 2}, {3, 2, 1, 6, 5, 4}},
        {"flipVertical", flipVertical, {3, 2}, {4, 5, 6, 1, 2, 3}},
        {"rotate90", rotate90, {2, 3}, {4, 1, 5, 2, 6, 3}},
        {"rotate180", rotate180, {3, 2}, {6, 5, 4, 3, 2, 1}},
        {"rotate270", rotate270, {2, 3}, {3, 6, 2, 5, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap32 b = numbered();
        c.apply(b);
        EXPECT_EQ(b.size(), c.size);
        EXPECT_EQ(rows(b), c.pixels);
    }
}

// Large enough for several cache tiles with ragged ends.
TEST(Transforms, QuarterTurnsOfALargePictureComeBackWhole)
{
    Bitmap32 b(131, 77);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixel(x, y, Color32(y * 1000 + x));
    const std::vector<Color32> original = rows(b);
    rotate90(b);
    EXPECT_EQ(b.pixel(76, 0), Color32(0)); // old top-left is now top-right
    // A clockwise turn maps new (x, y) to old (y, 76 − x), so new (0, 130) is old (130, 76).
    EXPECT_EQ(b.pixel(0, 130), Color32(76 * 1000 + 130));
    rotate270(b);
    EXPECT_EQ(rows(b), original);
    for (int i = 0; i < 4; ++i)
        rotate90(b);
    EXPECT_EQ(rows(b), original);
}

} // namespace
