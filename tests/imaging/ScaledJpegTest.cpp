/*
 * Tests the scaled JPEG decoder through DecodeJpegScaled, DecodeJpegCovering, WithoutScans and
 * ReadJpegFile. Inputs are made in memory: Qt's writer gives baseline or progressive JPEGs of four
 * coloured quadrants or of noise, and libjpeg directly gives a one-colour CMYK file. Each decode
 * is checked for its pixel size and, by sampling the middle of each quadrant, for its colours and
 * orientation. Further cases damage or truncate bytes to show which inputs are declined and which
 * scans are never read.
 */
#include "imaging/ScaledJpeg.h"

#include "TestPictures.h"
#include "TestSupport.h"

#include <QImageWriter>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>

using platform::Color32;

namespace {

// Encodes at quality 95 into memory; progressive selects a progressive scan sequence. A failed
// write is recorded as a test failure.
QByteArray jpegOf(const QImage& image, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A CMYK JPEG of one flat colour, as prepress programs write them.
QByteArray cmykJpeg(int width, int height)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // jpeg_mem_dest allocates the output buffer and fills in out and size; the buffer is released
    // with free once it has been copied into the QByteArray.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 4;
    c.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 4, 0);
    for (int x = 0; x < width; ++x)
        row[std::size_t(x) * 4 + 1] = 200; // magenta ink
    // The same row is written one scanline at a time until libjpeg has taken image_height rows.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Odd sizes give the right and bottom quadrants the extra pixel: 1601 wide splits as 800 and 801.
QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(230, 30, 30));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(30, 200, 30));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(30, 30, 230));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(240, 240, 240));
    return image;
}

bool near(Color32 c, QRgb want, int tolerance = 12)
{
    return platform::alphaOf(c) == 255 && std::abs(platform::redOf(c) - qRed(want)) <= tolerance &&
           std::abs(platform::greenOf(c) - qGreen(want)) <= tolerance &&
           std::abs(platform::blueOf(c) - qBlue(want)) <= tolerance;
}

Color32 at(const platform::PixelBuffer& p, int x, int y)
{
    // Indexes row-major with a stride of exactly width pixels, so it expects buffers without row
    // padding.
    return p.data()[std::size_t(y) * std::size_t(p.width()) + std::size_t(x)];
}

} // namespace

TEST(ScaledJpeg, DecodesAtTheSmallestScaleThatCoversTheHintWithItsColours)
{
    // The decoded size is the smallest of 1/8, 1/4, 1/2 or full scale whose longer side reaches
    // the hint, rounded up. For 800 x 600 an eighth is 100 wide, under 160, so a quarter gives 200
    // x 150. For 333 x 250 a half is needed: ceil(166.5) = 167.
    const struct
    {
        QSize picture;
        int hint;
        QSize decoded;
    } cases[] = {
        {{1601, 1201}, 160, {201, 151}}, // an eighth, rounded up
        {{800, 600}, 160, {200, 150}},   // a quarter: an eighth would be 100 wide
        {{333, 250}, 160, {167, 125}},   // a half
        {{300, 400}, 400, {300, 400}},   // the hint is the longer side
        {{120, 90}, 0, {120, 90}},       // no hint: full scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture.width() << "x" << c.picture.height() << " hint " << c.hint);
        const auto pixels = imaging::DecodeJpegScaled(
            jpegOf(quadrants(c.picture.width(), c.picture.height())), c.hint);
        ASSERT_TRUE(pixels);
        ASSERT_EQ(QSize(pixels->width(), pixels->height()), c.decoded);
        const int w = pixels->width(), h = pixels->height();
        EXPECT_TRUE(near(at(*pixels, w / 4, h / 4), qRgb(230, 30, 30)));
        EXPECT_TRUE(near(at(*pixels, w * 3 / 4, h / 4), qRgb(30, 200, 30)));
        EXPECT_TRUE(near(at(*pixels, w / 4, h * 3 / 4), qRgb(30, 30, 230)));
        EXPECT_TRUE(near(at(*pixels, w * 3 / 4, h * 3 / 4), qRgb(240, 240, 240)));
    }

    QImage grey(64, 48, QImage::Format_Grayscale8);
    grey.fill(90);
    const auto greyPixels = imaging::DecodeJpegScaled(jpegOf(grey), 0);
    ASSERT_TRUE(greyPixels);
    EXPECT_TRUE(near(at(*greyPixels, 10, 10), qRgb(90, 90, 90), 2));

    // 640 x 480 with hint 160: an eighth is 80 wide, so a quarter gives 160 x 120, and (120, 30)
    // lies in the green top-right quadrant.
    const auto progressive = imaging::DecodeJpegScaled(jpegOf(quadrants(640, 480), true), 160);
    ASSERT_TRUE(progressive);
    EXPECT_EQ(progressive->width(), 160);
    EXPECT_TRUE(near(at(*progressive, 120, 30), qRgb(30, 200, 30)));
}

// Decoding to cover a size takes the smallest n/8 whose picture covers it in
// both directions, and declines where only the full scale would.
TEST(ScaledJpeg, DecodingToCoverASizeTakesTheSmallestEighthThatCoversBothSides)
{
    // Worked case, 1601 x 1201 to cover 1300 x 975: 6/8 gives 1200.75 wide, short of 1300, while
    // 7/8 gives 1400.875 x 1050.875, rounded up to 1401 x 1051. For 1600 x 1200, covering 1401
    // wide would need 8/8, so that case is declined.
    const struct
    {
        QSize picture;
        QSize needed;
        QSize decoded; // empty: declined
    } cases[] = {
        {{1600, 1200}, {540, 405}, {600, 450}},   // 3/8: 2/8 is 400 wide
        {{1600, 1200}, {600, 450}, {600, 450}},   // 3/8 covers exactly
        {{1600, 1200}, {601, 300}, {800, 600}},   // the width alone asks for 4/8
        {{1600, 1200}, {300, 451}, {800, 600}},   // the height alone asks for 4/8
        {{1600, 1200}, {100, 75}, {200, 150}},    // 1/8
        {{1601, 1201}, {1300, 975}, {1401, 1051}}, // 7/8, rounded up
        {{1600, 1200}, {1401, 1051}, {}},         // only the full scale covers
        {{1600, 1200}, {}, {}},                   // refused by the caller
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height()
                                        << " to cover " << c.needed.width() << "x"
                                        << c.needed.height());
        QSize asked;
        // The callback receives the stored size before decoding and returns the size to cover;
        // returning an empty size declines.
        const auto pixels = imaging::DecodeJpegCovering(
            jpegOf(quadrants(c.picture.width(), c.picture.height())), [&](QSize stored) {
                asked = stored;
                return c.needed;
            });
        EXPECT_EQ(asked, c.picture);
        if (c.decoded.isEmpty()) {
            EXPECT_FALSE(pixels);
            continue;
        }
        ASSERT_TRUE(pixels);
        ASSERT_EQ(QSize(pixels->width(), pixels->height()), c.decoded);
        const int w = pixels->width(), h = pixels->height();
        EXPECT_TRUE(near(at(*pixels, w / 4, h / 4), qRgb(230, 30, 30)));
        EXPECT_TRUE(near(at(*pixels, w * 3 / 4, h * 3 / 4), qRgb(240, 240, 240)));
    }
    // What the scaled decoder does not take is declined here as well.
    EXPECT_FALSE(imaging::DecodeJpegCovering(cmykJpeg(640, 480), [](QSize) {
        return QSize(80, 60);
    }));
}

TEST(ScaledJpeg, AProgressiveJpegAtAnEighthSkipsTheScansItDoesNotReadWithTheSamePixels)
{
    // Noise in every channel, so that every scan carries data.
    QImage noise(640, 480, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // A linear congruential generator with a fixed seed makes the noise the same on every
            // run; the top 24 bits of each step become the RGB value.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    const QByteArray bytes = jpegOf(noise, true);
    const auto same = [](const platform::PixelBuffer& a, const platform::PixelBuffer& b) {
        return a.width() == b.width() && a.height() == b.height() &&
               std::memcmp(a.data(), b.data(), std::size_t(a.width()) * a.height() * 4) == 0;
    };
    // Hint 80 on a 640-wide picture is an eighth. With the third argument true every scan is read,
    // giving the reference that both decodes must match byte for byte.
    const auto skipping = imaging::DecodeJpegScaled(bytes, 80);
    const auto whole = imaging::DecodeJpegScaled(bytes, 80, true);
    ASSERT_TRUE(skipping && whole);
    ASSERT_EQ(skipping->width(), 80);
    EXPECT_TRUE(same(*skipping, *whole));

    // The first AC scan of the luma (component 1) is made to name a Huffman
    // table that does not exist: a decoder that reads it fails.
    QByteArray damaged = bytes;
    qsizetype header = -1;
    // In each start-of-scan segment, the bytes after the marker are the length, the component
    // count, the first component's id, its table selectors and the start of spectral selection.
    // Count 1, component 1 and a start above 0 mark the first luma AC scan, and header + 4 is its
    // table selector byte.
    for (qsizetype at = damaged.indexOf("\xFF\xDA"); at >= 0 && header < 0;
         at = damaged.indexOf("\xFF\xDA", at + 2)) {
        const auto* p = reinterpret_cast<const uchar*>(damaged.constData()) + at + 2;
        if (p[2] == 1 && p[3] == 1 && p[5] > 0)
            header = at + 2;
    }
    ASSERT_GT(header, 0);
    damaged[header + 4] = char(0x33);
    EXPECT_FALSE(imaging::DecodeJpegScaled(damaged, 80, true)) << "the damage is in the way";
    const auto damagedSkipping = imaging::DecodeJpegScaled(damaged, 80);
    // Skipping succeeds despite the damage and still matches the undamaged whole decode, which
    // shows the damaged scan was never parsed.
    ASSERT_TRUE(damagedSkipping) << "the scan is never read";
    EXPECT_TRUE(same(*damagedSkipping, *whole));

    // At a quarter scale every scan is read.
    EXPECT_FALSE(imaging::WithoutScans(jpegOf(noise), {1})) << "a baseline JPEG has none to leave";
    EXPECT_FALSE(imaging::DecodeJpegScaled(damaged, 160));

    // Truncated or broken marker structures are left to the whole decoder.
    EXPECT_FALSE(imaging::WithoutScans(bytes.first(bytes.indexOf("\xFF\xDA") + 3), {1}));
    EXPECT_FALSE(imaging::WithoutScans(QByteArray("\xFF\xD8\xFF\xE0\x00", 5), {1}));
}

TEST(ScaledJpeg, LeavesWhatItDoesNotTakeToTheGeneralLoader)
{
    const QByteArray good = jpegOf(quadrants(64, 48));
    // A progressive picture that claims 65000 x 65000 pixels needs gigabytes
    // of coefficients before its first row.
    QByteArray huge = jpegOf(quadrants(64, 48), true);
    // In the SOF2 segment, offset 5 holds the height and offset 7 the width, each two bytes
    // big-endian; both are overwritten.
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(sof, 0);
    for (int i : {5, 7}) { // height, then width
        huge[sof + i] = char(0xFD);
        huge[sof + i + 1] = char(0xE8);
    }
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"a PNG", testpictures::encoded(quadrants(64, 48), "PNG")},
        {"CMYK", cmykJpeg(64, 48)},
        {"header cut short", good.left(40)},
        {"huge progressive", huge},
        {"garbage after the start marker", QByteArray("\xFF\xD8\xFF", 3) + QByteArray(200, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(imaging::DecodeJpegScaled(c.bytes, 160));
    }
    // Data cut short after the first rows still gives the whole picture.
    const QByteArray smooth = jpegOf(testpictures::gradient(256, 192));
    const auto cut = imaging::DecodeJpegScaled(smooth.left(smooth.size() * 2 / 3), 0);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->height(), 192);
}

TEST(ScaledJpeg, ReadsOnlyRegularFilesThatStartAsJpegs)
{
    testsupport::TempDir dir;
    const QByteArray jpeg = jpegOf(quadrants(64, 48));
    const QString file = dir.write(QStringLiteral("named.png"), jpeg);
    // The file is named .png but holds JPEG bytes. The limit must be at least the file size, since
    // one byte less refuses it. A PNG named .jpg, a directory and a missing file are all refused.
    EXPECT_EQ(imaging::ReadJpegFile(file, 1 << 20), jpeg) << "content, not the name, decides";
    EXPECT_FALSE(imaging::ReadJpegFile(file, jpeg.size() - 1)) << "over the limit";
    EXPECT_FALSE(imaging::ReadJpegFile(
        dir.write(QStringLiteral("p.jpg"), testpictures::encoded(quadrants(8, 8), "PNG")),
        1 << 20));
    EXPECT_FALSE(imaging::ReadJpegFile(dir.path(), 1 << 20));
    EXPECT_FALSE(imaging::ReadJpegFile(dir.file(QStringLiteral("gone.jpg")), 1 << 20));
}
