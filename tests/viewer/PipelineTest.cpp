#include "../imaging/TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageLoader.h"
#include "platform/bitmap32/ImageFileLoader.h"
#include "viewer/PicturePipeline.h"
#include "viewer/Resizer.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using platform::Bitmap32;
using platform::color32;
using platform::Color32;
using viewer::applyExifOrientation;
using viewer::preparePicture;
using testpictures::withOrientation;

namespace {

QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Four flat quadrants of distinct colours: any mirror or turn moves them.
constexpr QRgb kTopLeft = qRgb(230, 30, 30);
constexpr QRgb kTopRight = qRgb(30, 200, 30);
constexpr QRgb kBottomLeft = qRgb(30, 30, 230);
constexpr QRgb kBottomRight = qRgb(240, 240, 240);

QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(kTopLeft));
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(kTopRight));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(kBottomLeft));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(kBottomRight));
    return image;
}

// Smooth gradients under a fine ripple (a period of some 12 pixels) that
// survives a reduction by 2 but not by 8, for comparing decoding paths.
QImage photoLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double ripple = 0.2 * std::sin(x * 0.5) * std::sin(y * 0.53);
            const double v = 0.5 + 0.2 * std::sin(x * 0.05) + ripple;
            image.setPixel(x, y,
                           qRgb(int(255 * v), x * 255 / size.width(),
                                int(255 * (0.5 + ripple + 0.2 * std::cos(y * 0.031)))));
        }
    return image;
}

bool near(Color32 c, QRgb expected, int tolerance = 40)
{
    return std::abs(platform::redOf(c) - qRed(expected)) <= tolerance &&
           std::abs(platform::greenOf(c) - qGreen(expected)) <= tolerance &&
           std::abs(platform::blueOf(c) - qBlue(expected)) <= tolerance;
}

// Mean absolute difference of all channels of two bitmaps of one size, over
// `rows` rows from `top` (all of them by default).
double meanDifference(const Bitmap32& a, const Bitmap32& b, int top = 0, int rows = -1)
{
    if (rows < 0)
        rows = a.height();
    double sum = 0;
    for (int y = top; y < top + rows; ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color32 p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(platform::redOf(p) - platform::redOf(q)) +
                   std::abs(platform::greenOf(p) - platform::greenOf(q)) +
                   std::abs(platform::blueOf(p) - platform::blueOf(q));
        }
    return sum / (3.0 * a.width() * rows);
}

TEST(ApplyExifOrientation, EachValueTurnsAndMirrorsAsDefined)
{
    // Stored picture, pixels numbered row by row:
    //   1 2 3
    //   4 5 6
    // and how it must look after each orientation, row by row.
    struct Case
    {
        int orientation;
        QSize size;
        std::vector<Color32> pixels;
    };
    const Case cases[] = {
        {0, {3, 2}, {1, 2, 3, 4, 5, 6}}, {1, {3, 2}, {1, 2, 3, 4, 5, 6}},
        {2, {3, 2}, {3, 2, 1, 6, 5, 4}}, {3, {3, 2}, {6, 5, 4, 3, 2, 1}},
        {4, {3, 2}, {4, 5, 6, 1, 2, 3}}, {5, {2, 3}, {1, 4, 2, 5, 3, 6}},
        {6, {2, 3}, {4, 1, 5, 2, 6, 3}}, {7, {2, 3}, {6, 3, 5, 2, 4, 1}},
        {8, {2, 3}, {3, 6, 2, 5, 1, 4}}, {9, {3, 2}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        Bitmap32 b(3, 2);
        for (int i = 0; i < 6; ++i)
            b.setPixel(i % 3, i / 3, Color32(i + 1));
        applyExifOrientation(b, c.orientation);
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(std::vector<Color32>(b.bits(), b.bits() + 6), c.pixels);
    }
}

class PreparePicture : public ::testing::Test
{
protected:
    testsupport::TempDir dir;
};

TEST_F(PreparePicture, SmallPictureIsEnlargedBetweenBlackBars)
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(qRgb(200, 120, 40));
    const QString file = dir.write("small.png", encoded(image, "PNG"));
    const auto shown = preparePicture(file, {1920, 1080}, nullptr);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), QSize(1920, 1080));
    for (int y : {0, 539, 1079}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(shown->pixel(239, y), color32(0, 0, 0));
        EXPECT_EQ(shown->pixel(240, y), color32(200, 120, 40));
        EXPECT_EQ(shown->pixel(1679, y), color32(200, 120, 40));
        EXPECT_EQ(shown->pixel(1680, y), color32(0, 0, 0));
    }
}

// Every orientation read from the file, on pictures large enough for the
// JPEG to be decoded at a reduced scale: the quadrants must land where the
// orientation puts them, and the picture must fill the part of the display
// that its turned size gives it.
TEST_F(PreparePicture, ExifOrientationFromTheFileIsApplied)
{
    const QByteArray jpeg = encoded(quadrants(320, 160), "JPEG", 95);
    const QSize target(80, 40);
    // Quadrant colours of the shown picture: top left, top right, bottom
    // left, bottom right. Undefined values show the picture as stored.
    struct Case
    {
        int orientation;
        QRgb tl, tr, bl, br;
    };
    const Case cases[] = {
        {0, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {1, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {9, kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {2, kTopRight, kTopLeft, kBottomRight, kBottomLeft},
        {3, kBottomRight, kBottomLeft, kTopRight, kTopLeft},
        {4, kBottomLeft, kBottomRight, kTopLeft, kTopRight},
        {5, kTopLeft, kBottomLeft, kTopRight, kBottomRight},
        {6, kBottomLeft, kTopLeft, kBottomRight, kTopRight},
        {7, kBottomRight, kTopRight, kBottomLeft, kTopLeft},
        {8, kTopRight, kBottomRight, kTopLeft, kBottomLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const QString file = dir.write(QStringLiteral("o%1.jpg").arg(c.orientation),
                                       withOrientation(jpeg, quint16(c.orientation)));
        const auto shown = preparePicture(file, target, nullptr);
        ASSERT_TRUE(shown);
        ASSERT_EQ(shown->size(), target);
        const bool turned = c.orientation >= 5 && c.orientation <= 8;
        // Landscape fills 80 x 40 (decoded at 1/4); a turned picture is
        // 20 x 40 at left 30 (decoded at 1/8).
        const QRect r = turned ? QRect(30, 0, 20, 40) : QRect(0, 0, 80, 40);
        const int qx = r.width() / 4, qy = r.height() / 4;
        EXPECT_TRUE(near(shown->pixel(r.left() + qx, r.top() + qy), c.tl));
        EXPECT_TRUE(near(shown->pixel(r.right() - qx, r.top() + qy), c.tr));
        EXPECT_TRUE(near(shown->pixel(r.left() + qx, r.bottom() - qy), c.bl));
        EXPECT_TRUE(near(shown->pixel(r.right() - qx, r.bottom() - qy), c.br));
        if (turned) {
            EXPECT_EQ(shown->pixel(r.left() - 1, 20), color32(0, 0, 0));
            EXPECT_EQ(shown->pixel(r.right() + 1, 20), color32(0, 0, 0));
            EXPECT_NE(shown->pixel(r.left(), 20), color32(0, 0, 0));
            EXPECT_NE(shown->pixel(r.right(), 20), color32(0, 0, 0));
        }
    }

    // A damaged EXIF block is ignored: the picture shows as stored.
    QByteArray damaged = withOrientation(jpeg, 6);
    damaged.replace(12, 2, "XX"); // the TIFF header's byte order
    const auto shown = preparePicture(dir.write("damaged-exif.jpg", damaged), target, nullptr);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(near(shown->pixel(10, 10), kTopLeft));
    EXPECT_TRUE(near(shown->pixel(70, 30), kBottomRight));
}

// A JPEG decoded at a reduced scale must give the same picture as one
// decoded in full, turned and fitted. With an orientation that swaps the
// sides, the reduction must be worked out for the turned picture.
TEST_F(PreparePicture, ReducedJpegDecodingGivesTheSamePicture)
{
    struct Case
    {
        QSize stored;
        int orientation;
        QSize target;
    };
    const Case cases[] = {
        {{1600, 1200}, 1, {400, 300}},   // 1/4 covers exactly
        {{1600, 1200}, 1, {300, 300}},   // 1/4 leaves room
        {{1600, 1200}, 1, {100, 100}},   // 1/8
        {{1600, 1200}, 6, {400, 400}},   // shown 300 x 400: 1/4
        {{1600, 1200}, 1, {600, 450}},   // 3/8 covers exactly
        {{1600, 1200}, 6, {1920, 1080}}, // shown 810 x 1080: 6/8
        {{1600, 1200}, 8, {1920, 1080}},
        {{1600, 1200}, 1, {1500, 1200}}, // only 1/1 covers
        // Shown 512 x 128 from 1024 x 256: 1/2. Fitting the stored 256 x 1024
        // instead would ask for 32 x 128, and 1/8 would look covered.
        {{256, 1024}, 6, {1024, 128}},
        {{256, 1024}, 5, {1024, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2, orientation %3 on %4x%5")
                         .arg(c.stored.width())
                         .arg(c.stored.height())
                         .arg(c.orientation)
                         .arg(c.target.width())
                         .arg(c.target.height())
                         .toStdString());
        const QString file = dir.write(
            QStringLiteral("photo.jpg"),
            withOrientation(encoded(photoLike(c.stored), "JPEG", 92), quint16(c.orientation)));
        const auto shown = preparePicture(file, c.target, nullptr);
        ASSERT_TRUE(shown);

        Bitmap32 full;
        ASSERT_TRUE(platform::loadBitmap32FromFile(file, full));
        applyExifOrientation(full, c.orientation);
        Bitmap32 reference;
        viewer::ResizeBitmapToFit(full, reference, c.target.width(), c.target.height());
        ASSERT_EQ(shown->size(), reference.size());
        // Decoding paths differ by a level or two; a picture decoded too
        // small and enlarged loses the ripple and differs by over 6.
        EXPECT_LT(meanDifference(*shown, reference), 3.0);
    }
}

// A JPEG cut off part way is shown as far as it was read, at a reduced
// scale as well as in full.
TEST_F(PreparePicture, ACutOffJpegShowsWhatWasRead)
{
    const QByteArray jpeg = encoded(photoLike({1600, 1200}), "JPEG", 92);
    const QString whole = dir.write("whole.jpg", jpeg);
    const QString cut = dir.write("cut.jpg", jpeg.left(jpeg.size() / 2));
    for (const QSize target : {QSize(400, 300), QSize(1600, 1200)}) {
        SCOPED_TRACE(target.width());
        const auto full = preparePicture(whole, target, nullptr);
        const auto part = preparePicture(cut, target, nullptr);
        ASSERT_TRUE(full && part);
        ASSERT_EQ(part->size(), target);
        // The top third was in the file; the bottom fifth was not.
        const int third = target.height() / 3, fifth = target.height() / 5;
        EXPECT_LT(meanDifference(*part, *full, 0, third), 1.0);
        EXPECT_GT(meanDifference(*part, *full, target.height() - fifth, fifth), 10.0);
    }
}

TEST_F(PreparePicture, WatermarkIsDrawnOnlyWhenAsked)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    const QString file = dir.write("DSCN1234.png", encoded(image, "PNG"));
    viewer::WatermarkSettings settings;
    settings.font.setPointSize(8);

    const auto plain = preparePicture(file, {400, 300}, nullptr);
    const auto marked = preparePicture(file, {400, 300}, &settings);
    settings.textOffsetStart = 40; // past the end of the name: no text
    const auto empty = preparePicture(file, {400, 300}, &settings);
    ASSERT_TRUE(plain && marked && empty);

    QRect changed;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            ASSERT_EQ(plain->pixel(x, y), color32(100, 100, 100));
            ASSERT_EQ(empty->pixel(x, y), plain->pixel(x, y));
            if (marked->pixel(x, y) != plain->pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    // "1234" in the bottom-right corner.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GT(changed.left(), 200);
    EXPECT_GT(changed.top(), 200);
}

TEST_F(PreparePicture, ADecoderOfLastResortTakesWhatTheGenericLoaderCannotRead)
{
    if (!imaging::LoadFreeImageLibrary())
        GTEST_SKIP() << "libfreeimage3 is missing";
    // A 4 x 2 PCX picture (24 bits in three planes, run-length coded),
    // which Qt does not read: left half red, right half blue.
    QByteArray pcx(128, '\0');
    pcx[0] = 10;  // manufacturer
    pcx[1] = 5;   // version
    pcx[2] = 1;   // run-length coding
    pcx[3] = 8;   // bits per pixel and plane
    pcx[8] = 3;   // x max
    pcx[10] = 1;  // y max
    pcx[12] = 72; // resolution
    pcx[14] = 72;
    pcx[65] = 3; // planes
    pcx[66] = 4; // bytes per plane line
    pcx[68] = 1; // colour palette
    for (int row = 0; row < 2; ++row)
        for (const char* plane : {"\xFF\xFF\x00\x00", "\x00\x00\x00\x00", "\x00\x00\xFF\xFF"})
            for (int i = 0; i < 4; ++i)
                pcx += QByteArray("\xC1", 1) + plane[i];
    const QString file = dir.write("old.pcx", pcx);
    Bitmap32 probe;
    ASSERT_FALSE(platform::loadBitmap32FromFile(file, probe));

    const auto shown = preparePicture(file, {4, 2}, nullptr);
    imaging::UnloadFreeImageLibrary();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixel(0, 0), color32(255, 0, 0));
    EXPECT_EQ(shown->pixel(3, 1), color32(0, 0, 255));
}

TEST_F(PreparePicture, MissingDamagedOrOversizedFilesGiveNothing)
{
    const QByteArray jpeg = encoded(quadrants(64, 48), "JPEG", 90);
    // The same JPEG claiming 60000 x 60000 pixels in its frame header.
    QByteArray huge = jpeg;
    const qsizetype sof = huge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    qToBigEndian<quint16>(60000, huge.data() + sof + 5);
    qToBigEndian<quint16>(60000, huge.data() + sof + 7);

    const QString cases[] = {
        dir.file("missing.jpg"),
        dir.path(),
        dir.write("empty.jpg", {}),
        dir.write("garbage.jpg", QByteArray(5000, '\x5A')),
        dir.write("header-only.jpg", jpeg.left(200)),
        dir.write("huge.jpg", huge),
        dir.write("exif-only.jpg", withOrientation(QByteArray("\xFF\xD8\xFF\xD9", 4), 6)),
    };
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(preparePicture(file, {320, 200}, nullptr));
    }

    // A cut-off picture may still show what was decoded; it must come out
    // display-sized if at all.
    const QString cut = dir.write("cut.jpg", jpeg.left(jpeg.size() * 2 / 3));
    if (const auto shown = preparePicture(cut, {320, 200}, nullptr)) {
        EXPECT_EQ(shown->size(), QSize(320, 200));
    }

    // No display size, no picture.
    const QString good = dir.write("good.jpg", jpeg);
    EXPECT_TRUE(preparePicture(good, {320, 200}, nullptr));
    EXPECT_FALSE(preparePicture(good, {0, 200}, nullptr));
}

TEST_F(PreparePicture, RunsOnAnotherThread)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(qRgb(60, 90, 120));
    const QString file = dir.write("IMG_0042.png", encoded(image, "PNG"));
    viewer::WatermarkSettings settings;
    settings.font.setPointSize(8);
    const auto here = preparePicture(file, {320, 240}, &settings);
    std::optional<Bitmap32> there;
    std::thread worker([&] { there = preparePicture(file, {320, 240}, &settings); });
    worker.join();
    ASSERT_TRUE(here && there);
    EXPECT_EQ(meanDifference(*here, *there), 0.0);
}

} // namespace
