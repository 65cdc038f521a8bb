/*
 * Tests loading pictures into a `Bitmap32` and converting QImage formats. PNG and ICO files must
 * keep their alpha, and a JPEG must come out opaque. Any file that cannot be loaded, including one
 * whose header claims a picture beyond the size limit, must leave the target bitmap unchanged. The
 * helpers build PNG bytes by hand, so the header can claim a size no encoder would write.
 */
#include "platform/bitmap32/ImageFileLoader.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Computes the CRC-32 that ends each PNG chunk, one bit at a time. `0u - (crc & 1u)` is all ones
// when the low bit is set and zero otherwise, so it selects whether the polynomial is applied.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Lays out one chunk: the data length in big-endian, the type and data, then the CRC over the type
// and data only.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + body + crc;
}

// A PNG whose header claims width x height RGBA pixels, followed by a few
// bytes of image data.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // Only the size, 8 bits per channel and the colour type are set, and the remaining header
    // bytes stay zero.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8; // bits per channel
    ihdr[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) +
           pngChunk("IEND", {});
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(GenericLoader, ReadsPicturesWithTheirAlpha)
{
    testsupport::TempDir dir;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 255, 0, 40)); // survives a premultiplied round trip
    image.setPixel(0, 0, qRgba(200, 100, 50, 255));
    const QString png = dir.write("a.png", encoded(image, "PNG"));
    const QString ico = dir.write("a.ico", encoded(image, "ICO"));
    for (const QString& file : {png, ico}) {
        SCOPED_TRACE(file.toStdString());
        Bitmap32 b;
        ASSERT_TRUE(loadBitmap32FromFile(file, b));
        EXPECT_EQ(b.size(), QSize(4, 3));
        EXPECT_EQ(b.pixel(0, 0), color32(200, 100, 50, 255));
        EXPECT_EQ(b.pixel(3, 2), color32(0, 255, 0, 40));
    }
    QImage opaque(2, 2, QImage::Format_RGB32);
    opaque.fill(qRgb(1, 2, 3));
    Bitmap32 b;
    ASSERT_TRUE(loadBitmap32FromFile(dir.write("b.jpg", encoded(opaque, "JPEG")), b));
    EXPECT_EQ(alphaOf(b.pixel(1, 1)), 255);
}

TEST(GenericLoader, BadFilesLeaveTheBitmapAsItWas)
{
    testsupport::TempDir dir;
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(90, 90, 90));
    const QByteArray jpeg = encoded(image, "JPEG");
    const QString files[] = {
        dir.file("missing.png"),
        dir.write("huge.png", pngClaiming(100000, 100000)),
        dir.write("noise.jpg", QByteArray(3000, '\x5a')),
        dir.write("header-cut.jpg", jpeg.left(120)),
        dir.write("empty.png", {}),
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Bitmap32 b(2, 1);
        b.clear(color32(1, 2, 3));
        EXPECT_FALSE(loadBitmap32FromFile(file, b));
        EXPECT_EQ(b.size(), QSize(2, 1));
        EXPECT_EQ(b.pixel(1, 0), color32(1, 2, 3));
    }
    // The header reader still reports the claimed size, even though the file cannot be loaded.
    EXPECT_EQ(pictureHeaderSize(files[1]), QSize(100000, 100000));
}

TEST(CopyQImage, ConvertsEveryFormatToStraightAlpha)
{
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixel(0, 0, qRgba(50, 25, 0, 128)); // premultiplied values
    Bitmap32 b;
    ASSERT_TRUE(copyQImageToBitmap32(premultiplied, b));
    // A premultiplied (50, 25, 0) at alpha 128 comes back straight as 50×255/128 ≈ 100 and
    // 25×255/128 ≈ 50.
    EXPECT_EQ(b.pixel(0, 0), color32(100, 50, 0, 128));

    QImage grey(1, 1, QImage::Format_Grayscale8);
    grey.fill(77);
    ASSERT_TRUE(copyQImageToBitmap32(grey, b));
    EXPECT_EQ(b.pixel(0, 0), color32(77, 77, 77));
    // A null QImage fails and leaves the 1×1 result of the previous conversion.
    EXPECT_FALSE(copyQImageToBitmap32(QImage(), b));
    EXPECT_EQ(b.size(), QSize(1, 1));
}

} // namespace
