/*
 * Tests `blendOver` and `gaussianBlur`. `blendOver` is checked against the over operator on
 * straight alpha, scaled by a master alpha. `gaussianBlur` must keep flat areas unchanged, spread
 * a dot symmetrically and only within its radius, and never take colour from fully transparent
 * pixels.
 */
#include "platform/bitmap32/Blend.h"
#include "platform/bitmap32/Blur.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Blend, OverOperatorOnStraightAlpha)
{
    struct Case
    {
        Color32 fore, back;
        int master;
        Color32 expected;
    };
    // Half-alpha red over opaque blue gives red 128 and blue 127. Opaque white at master 64 over
    // black gives 64. Two half-alpha blacks stack to alpha 128 + 128×127/255 ≈ 192.
    const Case cases[] = {
        {color32(10, 20, 30), color32(200, 200, 200), 255, color32(10, 20, 30)},
        {color32(10, 20, 30, 0), color32(200, 200, 200, 99), 255, color32(200, 200, 200, 99)},
        {color32(255, 0, 0, 128), color32(0, 0, 255), 255, color32(128, 0, 127)},
        // Over a transparent background the colour is the foreground's own.
        {color32(255, 100, 0, 128), color32(0, 255, 0, 0), 255, color32(255, 100, 0, 128)},
        {color32(255, 255, 255), color32(0, 0, 0), 64, color32(64, 64, 64)},
        {color32(0, 0, 0, 128), color32(0, 0, 0, 128), 255, color32(0, 0, 0, 192)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blendOver(c.fore, c.back, c.master), c.expected)
            << std::hex << c.fore << " over " << c.back << " master " << std::dec << c.master;
}

TEST(GaussianBlur, FlatStaysFlatAndADotSpreadsWithinItsRadius)
{
    Bitmap32 flat(30, 20);
    flat.clear(color32(40, 80, 120, 200));
    gaussianBlur(flat, 5.0);
    // Blurring a uniform bitmap must reproduce every pixel exactly, alpha included.
    for (int i = 0; i < 30 * 20; ++i)
        ASSERT_EQ(flat.bits()[i], color32(40, 80, 120, 200)) << i;

    Bitmap32 dot(41, 41);
    dot.clear(color32(0, 0, 0));
    dot.setPixel(20, 20, color32(255, 255, 255));
    gaussianBlur(dot, 6.0);
    EXPECT_LT(redOf(dot.pixel(20, 20)), 255);
    // The dot must spread three pixels out, but at seven pixels, beyond radius 6, it must leave
    // black untouched.
    EXPECT_GT(redOf(dot.pixel(23, 20)), 0);
    EXPECT_EQ(dot.pixel(17, 20), dot.pixel(23, 20)); // symmetric
    EXPECT_EQ(dot.pixel(27, 20), color32(0, 0, 0));  // beyond the radius
}

TEST(GaussianBlur, TransparentPixelsLendNoColour)
{
    Bitmap32 b(40, 40);
    // The background is fully transparent green. Any pixel the blur makes partly opaque must get
    // its colour from the red square alone.
    b.clear(color32(0, 255, 0, 0));
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            b.setPixel(x, y, color32(255, 0, 0));
    gaussianBlur(b, 8.0);
    EXPECT_GT(alphaOf(b.pixel(7, 20)), 0);
    EXPECT_LT(alphaOf(b.pixel(7, 20)), 255);
    for (int i = 0; i < 40 * 40; ++i) {
        if (alphaOf(b.bits()[i]) > 0) {
            ASSERT_EQ(greenOf(b.bits()[i]), 0) << i;
        }
    }
}

} // namespace
