/*
 * Tests the loader against the system FreeImage with real encoded files: JPEGs reduced by a size
 * hint while reporting their full size, pixels converted from several depths with alpha kept or
 * made opaque, icons and cursors left to the generic loader, extensions as a case-insensitive
 * fallback, damaged files failing without touching outputs, cut JPEGs, decoding from memory, and
 * the jpegDecodedSize arithmetic. Each fixture test needs the library bound in SetUp.
 */
#include "imaging/FreeImageLoader.h"

#include "TestPictures.h"
#include "TestSupport.h"
#include "platform/bitmap32/ImageFileLoader.h"

#include <gtest/gtest.h>
#include <random>

using namespace imaging;
using namespace testpictures;
using platform::alphaOf;
using platform::Bitmap32;
using platform::color32;

namespace {

// Decodes with the system's FreeImage.
class FreeImageFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(LoadFreeImageLibrary()) << "libfreeimage3 is missing"; }

    testsupport::TempDir dir;
};

TEST_F(FreeImageFiles, JpegWithSizeHintDecodesReducedAndReportsItsFullSize)
{
    const QString file = dir.write("photo.jpg", encoded(gradient(1600, 1200), "JPEG", 90));
    struct Case
    {
        int hint;
        QSize decoded;
    };
    // For 1600 x 1200, a hint of 160 allows 1/8 and 500 needs 1/2; the full size is reported
    // whatever the reduction.
    for (const Case c : {Case{160, {200, 150}}, Case{500, {800, 600}}, Case{0, {1600, 1200}}}) {
        SCOPED_TRACE(c.hint);
        Bitmap32 b;
        int format = 0, fullWidth = 0, fullHeight = 0;
        ASSERT_TRUE(LoadImageToBitmap32(file, b, format, fullWidth, fullHeight, c.hint));
        EXPECT_EQ(format, FIF_JPEG);
        EXPECT_EQ(b.size(), c.decoded);
        EXPECT_EQ(b.size(), jpegDecodedSize({1600, 1200}, c.hint));
        EXPECT_EQ(QSize(fullWidth, fullHeight), QSize(1600, 1200));
        EXPECT_EQ(alphaOf(b.pixel(5, 5)), 255);
    }

    int format = 0, width = 0, height = 0, bits = 0;
    // A hint given to GetImageInfo still yields the full size.
    ASSERT_TRUE(GetImageInfo(file, format, width, height, bits, 120));
    EXPECT_EQ(format, FIF_JPEG);
    EXPECT_EQ(QSize(width, height), QSize(1600, 1200));
    EXPECT_EQ(bits, 24);
}

TEST_F(FreeImageFiles, PngAlphaIsKeptAndOtherDepthsComeOutOpaque)
{
    QImage argb(5, 4, QImage::Format_ARGB32);
    argb.fill(qRgba(0, 0, 255, 0));
    argb.setPixel(0, 0, qRgba(200, 100, 50, 255));
    argb.setPixel(4, 3, qRgba(10, 20, 30, 128));

    QImage rgb = argb.convertToFormat(QImage::Format_RGB888);
    QImage palette(5, 4, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 255), qRgb(200, 100, 50), qRgba(10, 20, 30, 128)});
    palette.fill(0);
    palette.setPixel(0, 0, 1);
    palette.setPixel(4, 3, 2);

    struct Case
    {
        const char* name;
        QImage image;
        int bits;
        platform::Color32 topLeft, bottomRight, background;
    };
    // The ARGB picture keeps its alpha, even the transparent blue background, while RGB and
    // palette pictures come out opaque, even the palette entry with alpha 128; the encoder format
    // is the upper-cased extension, and the three-colour BMP reports 4 bits.
    const Case cases[] = {
        {"rgba.png", argb, 32, color32(200, 100, 50), color32(10, 20, 30, 128),
         color32(0, 0, 255, 0)},
        {"rgb.png", rgb, 24, color32(200, 100, 50), color32(10, 20, 30), color32(0, 0, 255)},
        {"palette.png", palette, 8, color32(200, 100, 50), color32(10, 20, 30), color32(0, 0, 255)},
        {"palette.bmp", palette, 4, color32(200, 100, 50), color32(10, 20, 30), color32(0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.write(
            c.name, encoded(c.image, QString(c.name).section('.', 1).toUpper().toLatin1()));
        int format = 0, width = 0, height = 0, bits = 0;
        ASSERT_TRUE(GetImageInfo(file, format, width, height, bits, 0));
        EXPECT_EQ(bits, c.bits);
        Bitmap32 b;
        ASSERT_TRUE(LoadImageToBitmap(file, b));
        ASSERT_EQ(b.size(), QSize(5, 4));
        EXPECT_EQ(b.pixel(0, 0), c.topLeft);
        EXPECT_EQ(b.pixel(4, 3), c.bottomRight);
        EXPECT_EQ(b.pixel(2, 2), c.background);
    }
}

TEST_F(FreeImageFiles, IconsAndCursorsAreLeftToTheGenericLoader)
{
    const QByteArray ico = encoded(gradient(16, 16, QImage::Format_ARGB32), "ICO");
    // Any case of .ico or .ani is refused by name, even with ICO content, leaving format and
    // bitmap untouched; platform::loadBitmap32FromFile then reads the same .ico.
    for (const char* name : {"a.ico", "b.ICO", "c.ani", "d.AnI"}) {
        SCOPED_TRACE(name);
        const QString file = dir.write(name, ico);
        EXPECT_EQ(GetFreeImageFileType(file), FIF_UNKNOWN);
        Bitmap32 b;
        int format = 7, w = 7, h = 7;
        EXPECT_FALSE(LoadImageToBitmap32(file, b, format, w, h, 0));
        EXPECT_EQ(format, 7);
        EXPECT_TRUE(b.empty());
    }
    Bitmap32 b;
    EXPECT_TRUE(platform::loadBitmap32FromFile(dir.file("a.ico"), b));
    EXPECT_EQ(b.size(), QSize(16, 16));
}

TEST_F(FreeImageFiles, ExtensionsAreComparedWithoutRegardToCase)
{
    const QByteArray jpeg = encoded(gradient(32, 24), "JPEG");
    for (const char* name : {"a.jpg", "b.JPG", "c.JpG"})
        EXPECT_EQ(GetFreeImageFileType(dir.write(name, jpeg)), FIF_JPEG) << name;
    // Content FreeImage cannot place: the extension decides.
    const QByteArray unknown(64, '\0');
    for (const char* name : {"e.targa", "f.TARGA", "g.Tga"})
        EXPECT_EQ(GetFreeImageFileType(dir.write(name, unknown)), FIF_TARGA) << name;
    EXPECT_EQ(GetFreeImageFileType(dir.write("h.nothing", unknown)), FIF_UNKNOWN);
}

// Damaged and hostile files fail cleanly (this test also runs under
// AddressSanitizer): nothing is written, no exception, no crash.
TEST_F(FreeImageFiles, DamagedFilesFailWithoutTouchingTheOutputs)
{
    const QByteArray jpeg = encoded(gradient(256, 192), "JPEG", 90);
    QByteArray noise(4096, '\0');
    std::mt19937 rng(42);
    for (char& c : noise)
        c = char(rng());
    // A header cut at 300 bytes, a PNG claiming 100000 x 100000, random bytes, an empty file and a
    // missing one; outputs are preset so any write shows, and format + bits of 14 means both are
    // still 7.
    const QString files[] = {
        dir.write("header-cut.jpg", jpeg.left(300)),
        dir.write("huge.png", pngClaiming(100000, 100000)),
        dir.write("noise.jpg", noise),
        dir.write("empty.png", {}),
        dir.file("missing.jpg"),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Bitmap32 b(1, 1);
        b.clear(color32(1, 2, 3));
        int format = 7, w = 7, h = 7, bits = 7;
        EXPECT_FALSE(LoadImageToBitmap32(file, b, format, w, h, 160));
        EXPECT_FALSE(LoadImageToBitmap(file, b));
        EXPECT_FALSE(GetImageInfo(file, format, w, h, bits, 120));
        EXPECT_EQ(QSize(w, h), QSize(7, 7));
        EXPECT_EQ(format + bits, 14);
        EXPECT_EQ(b.size(), QSize(1, 1));
        EXPECT_EQ(b.pixel(0, 0), color32(1, 2, 3));
        const QByteArray bytes = testsupport::readAll(file);
        EXPECT_FALSE(
            LoadImageFromMemoryToBitmap32(bytes.constData(), std::size_t(bytes.size()), b, 0));
        EXPECT_EQ(b.size(), QSize(1, 1));
    }
}

// A JPEG cut inside its compressed data still decodes: the decoder delivers
// the rows it has, grey below, and the picture keeps its size.
TEST_F(FreeImageFiles, JpegCutInItsDataDecodesWhatIsThere)
{
    const QByteArray jpeg = encoded(gradient(256, 192), "JPEG", 90);
    Bitmap32 b;
    // Half the file still decodes at the full 256 x 192.
    ASSERT_TRUE(LoadImageToBitmap(dir.write("cut.jpg", jpeg.left(jpeg.size() / 2)), b));
    EXPECT_EQ(b.size(), QSize(256, 192));
}

TEST_F(FreeImageFiles, MemoryBlocksDecodeByContent)
{
    // From memory there is no name, so the content decides: ICO bytes decode here though .ico
    // files are refused by name.
    QImage icon(24, 24, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 0, 0));
    icon.setPixel(12, 12, qRgba(255, 0, 0, 255));
    for (const char* format : {"PNG", "ICO"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(icon, format);
        Bitmap32 b;
        ASSERT_TRUE(
            LoadImageFromMemoryToBitmap32(bytes.constData(), std::size_t(bytes.size()), b, 0));
        ASSERT_EQ(b.size(), QSize(24, 24));
        EXPECT_EQ(b.pixel(12, 12), color32(255, 0, 0));
        EXPECT_EQ(alphaOf(b.pixel(0, 0)), 0);
    }
    const QByteArray huge = pngClaiming(100000, 100000);
    Bitmap32 b;
    EXPECT_FALSE(LoadImageFromMemoryToBitmap32(huge.constData(), std::size_t(huge.size()), b, 0));
    // Null data is refused even with a nonzero length.
    EXPECT_FALSE(LoadImageFromMemoryToBitmap32(nullptr, 10, b, 0));
}

TEST(JpegDecodedSize, LargestScaleThatStillCoversTheHint)
{
    // The result is the most reduced of 1/8, 1/4, 1/2 and 1 whose longer side reaches the hint,
    // sides rounded up: 750 x 500 is enough for 160, 1000 needs 1/4, and 3001 exceeds 3000 at 1/2,
    // so full size. 1001 x 3 at 1/8 is 126 x 1, and 126 reaches 125; hint 0 means full size.
    EXPECT_EQ(jpegDecodedSize({6000, 4000}, 160), QSize(750, 500));
    EXPECT_EQ(jpegDecodedSize({6000, 4000}, 1000), QSize(1500, 1000));
    EXPECT_EQ(jpegDecodedSize({6000, 4000}, 3001), QSize(6000, 4000));
    EXPECT_EQ(jpegDecodedSize({1001, 3}, 125), QSize(126, 1));
    EXPECT_EQ(jpegDecodedSize({6000, 4000}, 0), QSize(6000, 4000));
}

} // namespace
