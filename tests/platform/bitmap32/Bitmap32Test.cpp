#include "platform/bitmap32/Bitmap32.h"

#include "platform/bitmap32/TextDrawing.h"

#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>

using namespace platform;

namespace {

// Tests `Bitmap32`: its memory layout, its sizing and size limit, moving and copying, its
// recursive lock, and plain and blended drawing with clipping. Other tests cover the QImage view
// over its pixels and antialiased text drawing. Pixel values are built with `color32`, which takes
// red, green, blue and an optional alpha.
TEST(Bitmap32, PixelsAreBlueGreenRedAlphaInMemoryRowsTopDown)
{
    Bitmap32 b(3, 2);
    b.setPixel(2, 1, color32(0x11, 0x22, 0x33, 0x44));
    const auto* bytes = reinterpret_cast<const unsigned char*>(b.bits());
    // Byte offset of pixel (2, 1) in a 3-wide bitmap: (1×3+2)×4 = 20. Rows are packed with no
    // padding, so row 1 starts three pixels into the buffer.
    const int at = (1 * 3 + 2) * 4;
    EXPECT_EQ(bytes[at + 0], 0x33);
    EXPECT_EQ(bytes[at + 1], 0x22);
    EXPECT_EQ(bytes[at + 2], 0x11);
    EXPECT_EQ(bytes[at + 3], 0x44);
    EXPECT_EQ(b.scanLine(1), b.bits() + 3);
}

TEST(Bitmap32, SizingClearsAndTheSameSizeKeepsThePixels)
{
    Bitmap32 b;
    EXPECT_TRUE(b.empty());
    b.setSize(5, 4);
    EXPECT_EQ(b.size(), QSize(5, 4));
    // A new size starts cleared to 0.
    EXPECT_EQ(b.pixel(4, 3), 0u);
    b.clear(color32(1, 2, 3));
    // Setting the size a bitmap already has keeps its pixels.
    b.setSize(5, 4);
    EXPECT_EQ(b.pixel(4, 3), color32(1, 2, 3));
    // A zero side makes the bitmap empty, with no buffer at all.
    b.setSize(0, 7);
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.bits(), nullptr);
}

TEST(Bitmap32, SizesBeyondTheLimitAreRefused)
{
    // The limit lies between 16384×8192 and 16384×8193. A negative side is refused, and a zero
    // side fits whatever the other side is.
    EXPECT_TRUE(fitsBitmapLimit(16384, 8192));
    EXPECT_FALSE(fitsBitmapLimit(16384, 8193));
    EXPECT_FALSE(fitsBitmapLimit(100000, 100000));
    EXPECT_FALSE(fitsBitmapLimit(-1, 5));
    EXPECT_TRUE(fitsBitmapLimit(0, 1 << 30));

    Bitmap32 b(2, 2);
    // An oversized request throws `std::bad_alloc`, and the bitmap is left empty rather than at
    // its old size.
    EXPECT_THROW(b.setSize(100000, 100000), std::bad_alloc);
    EXPECT_TRUE(b.empty());
}

TEST(Bitmap32, MovingHandsTheBufferOverWithoutACopy)
{
    Bitmap32 a(4, 4);
    a.setMasterAlpha(77);
    const Color32* pixels = a.bits();
    // The moved-to bitmap owns the same buffer and master alpha, and the source becomes empty.
    Bitmap32 b(std::move(a));
    EXPECT_EQ(b.bits(), pixels);
    EXPECT_EQ(b.masterAlpha(), 77);
    EXPECT_TRUE(a.empty());

    Bitmap32 c;
    b.moveContentTo(c);
    EXPECT_EQ(c.bits(), pixels);
    EXPECT_TRUE(b.empty());
}

TEST(Bitmap32, AssignCopiesPixelsAndDrawingProperties)
{
    Bitmap32 a(3, 3);
    a.clear(color32(5, 6, 7, 8));
    a.setDrawMode(DrawMode::Blend);
    a.setResampler(kernelByNumber(8));
    Bitmap32 b;
    b.assign(a);
    // `assign` gives `b` its own buffer with equal bytes, 3×3 pixels of 4 bytes each.
    EXPECT_NE(b.bits(), a.bits());
    EXPECT_EQ(std::memcmp(a.bits(), b.bits(), 9 * 4), 0);
    EXPECT_EQ(b.drawMode(), DrawMode::Blend);
    EXPECT_EQ(b.resampler(), kernelByNumber(8));
}

TEST(Bitmap32, LockIsRecursiveAndGuardsOtherThreads)
{
    Bitmap32 b(1, 1);
    // `Bitmap32` can be used with `std::lock_guard`. Locking twice on the same thread must not
    // deadlock, while another thread's `try_lock` fails as long as the lock is held.
    const std::lock_guard outer(b);
    const std::lock_guard inner(b);
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = b.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
}

TEST(Bitmap32, DrawToCopiesOrBlendsAndClips)
{
    Bitmap32 src(2, 2);
    src.clear(color32(255, 0, 0, 128));
    Bitmap32 dst(3, 3);
    dst.clear(color32(0, 0, 255));
    // Placed at (2, 2) in a 3×3 bitmap, only the source's top-left pixel lands inside. The default
    // mode copies it alpha and all.
    src.drawTo(dst, 2, 2); // only one pixel lands inside
    EXPECT_EQ(dst.pixel(2, 2), color32(255, 0, 0, 128));
    EXPECT_EQ(dst.pixel(1, 1), color32(0, 0, 255));

    src.setDrawMode(DrawMode::Blend);
    // At (−1, −1) only the source's bottom-right pixel covers (0, 0). Half-alpha red over opaque
    // blue gives 255×128/255 = 128 red and 255×127/255 = 127 blue.
    src.drawTo(dst, -1, -1);
    EXPECT_EQ(dst.pixel(0, 0), color32(128, 0, 127));
}

TEST(Bitmap32, QImageWrapperPaintsOnTheSamePixels)
{
    Bitmap32 b(4, 4);
    {
        // The wrapper paints straight into the bitmap's buffer, which the pointer check and the
        // pixel read after the painter's scope both show.
        QImage image = b.wrapAsQImage();
        ASSERT_EQ(image.constBits(), reinterpret_cast<const uchar*>(b.bits()));
        QPainter painter(&image);
        painter.fillRect(QRect(1, 1, 2, 2), QColor(10, 20, 30));
    }
    EXPECT_EQ(b.pixel(2, 2), color32(10, 20, 30));
    EXPECT_EQ(b.pixel(0, 0), 0u);
    EXPECT_EQ(b.toQImage().pixel(2, 2), QColor(10, 20, 30).rgba());
}

TEST(Bitmap32, TextIsDrawnAntialiasedInsideItsRectangle)
{
    Bitmap32 b(120, 40);
    QFont font;
    font.setPixelSize(20);
    drawText(b, QRect(10, 5, 100, 30), Qt::AlignCenter, QStringLiteral("Hello"), font,
             color32(255, 255, 255));
    // Counts fully opaque and partly transparent pixels. Both kinds must appear to show
    // antialiased ink, and any ink outside the rectangle fails at once.
    int opaque = 0;
    int partial = 0;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const int a = alphaOf(b.pixel(x, y));
            if (a > 0 && !QRect(10, 5, 100, 30).contains(x, y)) {
                FAIL() << "ink outside the rectangle at " << x << "," << y;
            }
            opaque += a == 255;
            partial += a > 0 && a < 255;
        }
    }
    EXPECT_GT(opaque, 20);
    EXPECT_GT(partial, 10);
    EXPECT_GT(textExtent(font, QStringLiteral("Hello")).width(), 20);
}

} // namespace
