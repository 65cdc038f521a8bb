#include "imaging/GR32_Shadow.h"

#include <gtest/gtest.h>

using namespace imaging;
using platform::alphaOf;
using platform::Bitmap32;
using platform::color32;

namespace {

// The values every caller passes.
constexpr int kDx = 2;
constexpr int kDy = 2;
constexpr double kRadius = 13.0;
constexpr int kOpacity = 164;

TEST(ShadowGeometry, MarginsAndFittedSizes)
{
    EXPECT_EQ(ShadowMargin(kDx, kDy, 13.0), 11);
    EXPECT_EQ(ShadowMargin(kDx, kDy, 12.5), 11);
    EXPECT_EQ(ShadowMargin(kDx, kDy, 12.0), 10);
    EXPECT_EQ(ShadowMargin(3, -4, 1.0), 4); // the picture always stays inside

    int w = 0;
    int h = 0;
    GetShadowedSize(kDx, kDy, true, kRadius, 100, 60, w, h);
    EXPECT_EQ(QSize(w, h), QSize(122, 82));

    // 322 x 222 fitted into 160 x 120 is 160 x 110, less the margins.
    GetShadowedFitSize(kDx, kDy, true, kRadius, 300, 200, 160, 120, w, h);
    EXPECT_EQ(QSize(w, h), QSize(138, 88));
    GetShadowedFitSize(kDx, kDy, true, kRadius, 300, 200, 10, 10, w, h);
    EXPECT_EQ(QSize(w, h), QSize(1, 1));
}

TEST(ScaleAlpha, TruncatesAndKeepsColours)
{
    Bitmap32 b(3, 1);
    b.setPixel(0, 0, color32(1, 2, 3, 255));
    b.setPixel(1, 0, color32(4, 5, 6, 3));
    b.setPixel(2, 0, color32(7, 8, 9, 200));
    ScaleAlpha(b, 0.5);
    EXPECT_EQ(b.pixel(0, 0), color32(1, 2, 3, 127));
    EXPECT_EQ(b.pixel(1, 0), color32(4, 5, 6, 1));
    ScaleAlpha(b, 3.0);
    EXPECT_EQ(b.pixel(2, 0), color32(7, 8, 9, 255));
}

TEST(DropShadow, OpaquePictureGrowsAndCastsAnOffsetShadow)
{
    Bitmap32 b(100, 60);
    b.clear(color32(200, 150, 100));
    const QPoint at = DropShadow(&b, kDx, kDy, true, kRadius, kOpacity, 0);
    EXPECT_EQ(at, QPoint(9, 9));
    ASSERT_EQ(b.size(), QSize(122, 82));

    // The picture itself, untouched, at (9, 9).
    EXPECT_EQ(b.pixel(9, 9), color32(200, 150, 100));
    EXPECT_EQ(b.pixel(108, 68), color32(200, 150, 100));
    // Black shadow below and right of the picture, fading outwards, fainter
    // than the opacity.
    const auto shadowAlpha = [&](int x, int y) { return alphaOf(b.pixel(x, y)); };
    EXPECT_EQ(platform::redOf(b.pixel(110, 40)), 0);
    EXPECT_GT(shadowAlpha(110, 40), shadowAlpha(116, 40));
    EXPECT_GT(shadowAlpha(116, 40), 0);
    EXPECT_LE(shadowAlpha(110, 40), kOpacity);
    // The shadow lies (2, 2) further than the picture: more of it on the
    // bottom right than on the top left.
    EXPECT_GT(shadowAlpha(110, 40), shadowAlpha(7, 40));
    EXPECT_GT(shadowAlpha(60, 70), shadowAlpha(60, 7));
}

TEST(DropShadow, TransparentPictureCastsNoShadow)
{
    Bitmap32 b(30, 20);
    b.clear(color32(255, 255, 255, 0));
    DropShadow(&b, kDx, kDy, true, kRadius, kOpacity, 0);
    ASSERT_EQ(b.size(), QSize(52, 42));
    for (int i = 0; i < 52 * 42; ++i)
        ASSERT_EQ(alphaOf(b.bits()[i]), 0) << i;
}

// The shadow of an opaque picture is kept for its size; what is kept is the
// shadow alone, and only an opaque picture's.
TEST(DropShadow, PicturesOfOneSizeShareTheShadowButNotThePicture)
{
    const auto shadowed = [](platform::Color32 top, platform::Color32 bottom) {
        Bitmap32 b(70, 50);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 70; ++x)
                b.setPixel(x, y, y < 25 ? top : bottom);
        DropShadow(&b, kDx, kDy, true, kRadius, kOpacity, 0);
        return b.toQImage();
    };
    const platform::Color32 red = color32(200, 0, 0), blue = color32(0, 0, 200);
    const platform::Color32 clear = color32(0, 0, 0, 0);
    const QImage first = shadowed(red, red);
    const QImage second = shadowed(blue, blue);
    ASSERT_EQ(second.size(), QSize(92, 72));
    EXPECT_EQ(second.pixel(40, 40), QColor(0, 0, 200).rgb());
    QImage secondShadow = second, firstShadow = first;
    for (QImage* image : {&firstShadow, &secondShadow})
        for (int y = 9; y < 59; ++y)
            for (int x = 9; x < 79; ++x)
                image->setPixel(x, y, 0);
    EXPECT_EQ(secondShadow, firstShadow);

    // The lower half transparent: no shadow under it, though the size is
    // the same.
    const QImage half = shadowed(red, clear);
    EXPECT_EQ(qAlpha(half.pixel(40, 70)), 0);
    EXPECT_GT(qAlpha(first.pixel(40, 70)), 0);
    EXPECT_EQ(shadowed(red, red), first);
}

TEST(DropShadow, WithoutBitmapReturnsMinusOne)
{
    EXPECT_EQ(DropShadow(nullptr, kDx, kDy, true, kRadius, kOpacity, 0), QPoint(-1, -1));
}

} // namespace
