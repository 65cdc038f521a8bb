/*
 * Tests decodePicture and readPictureInfo, which take a request of a file, a DecodeScale and an
 * optional cancel flag. A DecodeScale holds a longer-side hint and an optional function from
 * stored size to the size the picture must cover; JPEGs are reduced by it and bring their
 * orientation, while other formats come in full. Also checked: cancellation, missing files,
 * picture info depending on FreeImage being bound, and that a JPEG the scaled decoder declines is
 * read from disk only once.
 */
#include "imaging/DecoderPolicy.h"

#include "TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageLoader.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <random>

using testpictures::encoded;
using testpictures::gradient;
using testpictures::withOrientation;

namespace {

// Each caller asks for its own scale through the one chain: the
// thumbnails' longer side at reductions by powers of two, the viewer's
// covered size at any n/8; JPEGs bring their orientation with them.
TEST(DecoderPolicy, AJpegComesAtTheScaleItsCallerAsksFor)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("p.jpg"),
                                   withOrientation(encoded(gradient(1600, 1200), "JPEG", 90), 6));
    // For 1600 x 1200, a hint of 160 allows 1/8 (200 wide), a hint of 500 needs 1/2 since 1/4 is
    // only 400 wide, and covering 700 x 500 needs 4/8 since 3/8 gives 600 x 450; a covering
    // function overrides the hint of 160.
    const struct
    {
        const char* name;
        imaging::DecodeScale scale;
        QSize expected;
    } cases[] = {
        {"longer side 160: 1/8", {160, {}}, {200, 150}},
        {"longer side 500: 1/2", {500, {}}, {800, 600}},
        {"in full", {0, {}}, {1600, 1200}},
        {"covering 400 x 300: 2/8", {0, [](QSize) { return QSize(400, 300); }}, {400, 300}},
        {"covering 700 x 500: 4/8", {160, [](QSize) { return QSize(700, 500); }}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = imaging::decodePicture({file, c.scale, nullptr});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->bitmap.size(), c.expected);
        EXPECT_EQ(decoded->orientation, 6);
    }
}

TEST(DecoderPolicy, OtherPicturesComeInFullAndACancelledRequestGivesNothing)
{
    testsupport::TempDir dir;
    const QString png = dir.write(QStringLiteral("p.png"), encoded(gradient(300, 200), "PNG"));
    // A hint of 100 still gives the full 300 x 200.
    const auto decoded = imaging::decodePicture({png, {100, {}}, nullptr});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.size(), QSize(300, 200));
    EXPECT_EQ(decoded->bitmap.pixel(0, 0), platform::color32(255, 255, 255));
    EXPECT_FALSE(decoded->orientation) << "read from the file by the caller";

    // The flag is already set, so the request returns nothing.
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(imaging::decodePicture({png, {}, &cancelled}));
    EXPECT_FALSE(imaging::decodePicture({dir.file(QStringLiteral("missing.png")), {}, nullptr}));
}

TEST(DecoderPolicy, TheDetailsComeFromTheDecoderThatTellsThem)
{
    testsupport::TempDir dir;
    const QString png = dir.write(QStringLiteral("p.png"), encoded(gradient(300, 200), "PNG"));
    // Unbinding makes readPictureInfo fail; the library is bound again for the tests that follow.
    imaging::UnloadFreeImageLibrary();
    EXPECT_FALSE(imaging::readPictureInfo({png, {120, {}}, nullptr}));
    ASSERT_TRUE(imaging::LoadFreeImageLibrary());
    const auto info = imaging::readPictureInfo({png, {120, {}}, nullptr});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 13) << "PNG";
    EXPECT_EQ(info->size, QSize(300, 200));
    EXPECT_EQ(info->bitsPerPixel, 24) << "RGB, no alpha";
}

} // namespace

namespace {

// The bytes this process has read from files and pipes so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A JPEG wanted at its full size is declined by the scaled decoder and
// decoded by Qt's reader, from the bytes the first one read.
TEST(DecoderPolicy, AJpegThatTheScaledDecoderDeclinesIsNotReadAgain)
{
    testsupport::TempDir dir;
    // Random pixels keep the JPEG large, so a second read of the file would push the count well
    // past one and a half times its size.
    QImage noise(1000, 800, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random() | 0xFF000000u);
    const QByteArray jpeg = withOrientation(encoded(noise, "JPEG", 95), 3);
    const QString file = dir.write(QStringLiteral("p.jpg"), jpeg);
    const qint64 before = bytesRead();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    // Asking to cover the stored size means full size, which the scaled decoder declines.
    const auto decoded =
        imaging::decodePicture({file, {0, [](QSize stored) { return stored; }}, nullptr});
    const qint64 read = bytesRead() - before;
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.size(), QSize(1000, 800));
    EXPECT_EQ(decoded->orientation, 3);
    EXPECT_GE(read, jpeg.size());
    EXPECT_LT(read, jpeg.size() * 3 / 2) << "the file was read more than once";
    const QImage expected = QImage(file).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(decoded->bitmap.pixel(123, 456), expected.pixel(123, 456));
}

} // namespace
