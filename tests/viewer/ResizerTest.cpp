#include "viewer/Resizer.h"

#include <gtest/gtest.h>

using platform::Bitmap32;
using platform::color32;
using platform::Color32;
using viewer::fittedRect;
using viewer::ResizeBitmapToFit;

namespace {

constexpr Color32 kBlack = color32(0, 0, 0);

TEST(FittedRect, ScalesByTheLimitingSideAndCentres)
{
    struct Case
    {
        const char* name;
        QSize source;
        QSize target;
        QRect expected;
    };
    const Case cases[] = {
        {"enlarged between side bars", {640, 480}, {1920, 1080}, {240, 0, 1440, 1080}},
        {"portrait on landscape", {3000, 4000}, {1920, 1080}, {555, 0, 810, 1080}},
        {"reduced between top and bottom bars", {6000, 2000}, {1920, 1080}, {0, 220, 1920, 640}},
        {"same aspect fills the target", {3840, 2160}, {1920, 1080}, {0, 0, 1920, 1080}},
        {"same size", {1920, 1080}, {1920, 1080}, {0, 0, 1920, 1080}},
        // 97 / 300 * 300 is not exactly 97 in floating point; the limiting
        // side must still fill the target, and the other side is truncated.
        {"limiting side exact", {300, 200}, {97, 97}, {0, 16, 97, 64}},
        {"limiting side exact, tall", {3, 7}, {1920, 1080}, {729, 0, 462, 1080}},
        {"odd remainder goes right and down", {100, 100}, {101, 51}, {25, 0, 51, 51}},
        {"hairline keeps a pixel", {1, 100000}, {1920, 1080}, {959, 0, 1, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fittedRect(c.source, c.target.width(), c.target.height()), c.expected);
    }
    EXPECT_TRUE(fittedRect({0, 10}, 100, 100).isEmpty());
    EXPECT_TRUE(fittedRect({10, 10}, 0, 100).isEmpty());
}

// The columns a letterboxed picture of `colour` covers on a black canvas:
// the first and one past the last column of row `y` that are not black.
std::pair<int, int> pictureColumns(const Bitmap32& b, int y)
{
    int first = -1, end = -1;
    for (int x = 0; x < b.width(); ++x) {
        if (b.pixel(x, y) != kBlack) {
            if (first < 0)
                first = x;
            end = x + 1;
        }
    }
    return {first, end};
}

TEST(ResizeBitmapToFit, LetterboxesBetweenOpaqueBlackBars)
{
    // Left half red, right half blue, so that a mirrored or shifted picture
    // shows.
    Bitmap32 source(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            source.setPixel(x, y, x < 320 ? color32(255, 0, 0) : color32(0, 0, 255));

    Bitmap32 fitted;
    ASSERT_TRUE(ResizeBitmapToFit(source, fitted, 1920, 1080));
    ASSERT_EQ(fitted.size(), QSize(1920, 1080));
    for (int y : {0, 540, 1079}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(pictureColumns(fitted, y), std::make_pair(240, 1680));
        EXPECT_EQ(fitted.pixel(0, y), kBlack);
        EXPECT_EQ(fitted.pixel(1919, y), kBlack);
        EXPECT_EQ(fitted.pixel(240, y), color32(255, 0, 0));
        EXPECT_EQ(fitted.pixel(900, y), color32(255, 0, 0));
        EXPECT_EQ(fitted.pixel(1020, y), color32(0, 0, 255));
        EXPECT_EQ(fitted.pixel(1679, y), color32(0, 0, 255));
    }

    // A second fit into a used bitmap of another size starts from black.
    ASSERT_TRUE(ResizeBitmapToFit(source, fitted, 400, 400));
    EXPECT_EQ(fitted.size(), QSize(400, 400));
    EXPECT_EQ(fitted.pixel(200, 0), kBlack);
    EXPECT_EQ(fitted.pixel(0, 200), color32(255, 0, 0));
    EXPECT_EQ(fitted.pixel(200, 399), kBlack);
}

TEST(ResizeBitmapToFit, SameSizeIsCopiedAndReductionKeepsFlatColour)
{
    Bitmap32 source(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            source.setPixel(x, y, color32(x % 256, y, (x * y) % 256));
    Bitmap32 same;
    ResizeBitmapToFit(source, same, 300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(same.pixel(x, y), source.pixel(x, y)) << x << "," << y;

    source.clear(color32(90, 160, 30));
    Bitmap32 reduced;
    ResizeBitmapToFit(source, reduced, 97, 97);
    for (int y = 17; y < 80; ++y) // the picture: 97 x 64 at top 16
        for (int x = 0; x < 97; ++x)
            ASSERT_EQ(reduced.pixel(x, y), color32(90, 160, 30)) << x << "," << y;
}

// A transparent picture must not leave transparent pixels in the display
// bitmap: the viewer cross-fades whole bitmaps, and a see-through hole would
// let the previous picture show through.
TEST(ResizeBitmapToFit, TransparentPixelsBecomeBlackAndEverythingIsOpaque)
{
    Bitmap32 source(40, 40);
    source.clear(color32(255, 255, 255, 0)); // transparent white
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            source.setPixel(x, y, color32(0, 200, 0, 255));
    for (const QSize target : {QSize(40, 40), QSize(100, 60)}) {
        SCOPED_TRACE(target.width());
        Bitmap32 fitted;
        ResizeBitmapToFit(source, fitted, target.width(), target.height());
        for (int y = 0; y < fitted.height(); ++y)
            for (int x = 0; x < fitted.width(); ++x)
                ASSERT_EQ(platform::alphaOf(fitted.pixel(x, y)), 255) << x << "," << y;
        const QRect r = fittedRect(source.size(), target.width(), target.height());
        EXPECT_EQ(fitted.pixel(r.left() + 2, r.center().y()), color32(0, 200, 0));
        EXPECT_EQ(fitted.pixel(r.right() - 2, r.center().y()), kBlack);
    }
}

} // namespace
