/*
 * Checks the HEIC, AVIF, JPEG XL and DNG decoders through the program's common entry points:
 * decodePicture for pixels and orientation, MakeThumbnail for a 160 x 120 thumbnail,
 * readPictureInfo for the header, plus the EXIF reader and orientationToApply. Test pictures come
 * from quadrants, a picture in four colours, which the NewerFormats fixture writes into a
 * temporary directory. Colours are compared with near, using a tolerance per format because lossy
 * coding shifts them. Byte bounds and damaged files are checked last, both directly on the format
 * decoders and through the full chain.
 */
#include "NewerFormatFiles.h"
#include "TestSupport.h"
#include "imaging/DecoderPolicy.h"
#include "imaging/ThumbnailsProcessing.h"
#include "imaging/formats/HeifDecoder.h"
#include "imaging/formats/JxlDecoder.h"
#include "platform/exif/ExifReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

using newerformats::HeifOptions;
using newerformats::quadrants;
using newerformats::writeHeif;
using newerformats::writeJxl;

namespace {

// Reads the pixel as alpha in the top byte, then red, green and blue. It passes only if each
// colour channel is within tolerance and alpha is 255, so a transparent result fails even when its
// colour is right.
bool near(platform::Color32 pixel, QRgb expected, int tolerance)
{
    return std::abs(int((pixel >> 16) & 0xFF) - qRed(expected)) <= tolerance &&
           std::abs(int((pixel >> 8) & 0xFF) - qGreen(expected)) <= tolerance &&
           std::abs(int(pixel & 0xFF) - qBlue(expected)) <= tolerance && (pixel >> 24) == 0xFF;
}

// Formats a pixel for failure messages, in the same channel order that near uses.
std::string rgbText(platform::Color32 pixel)
{
    return std::to_string((pixel >> 16) & 0xFF) + "," + std::to_string((pixel >> 8) & 0xFF) + "," +
           std::to_string(pixel & 0xFF) + " alpha " + std::to_string(pixel >> 24);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, which the format decoders then receive.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage deepQuadrants(int width, int height)
{
    // Uses 16 bits per channel, which is why the lossless JPEG XL case reports 64 bits per pixel
    // and must match with tolerance 0.
    return quadrants(width, height).convertToFormat(QImage::Format_RGBA64);
}

class NewerFormats : public ::testing::Test
{
protected:
    testsupport::TempDir dir;

    QString heif(const char* name, const QImage& image, const HeifOptions& options = {})
    {
        const QString path = dir.file(QString::fromLatin1(name));
        // Uses EXPECT rather than ASSERT, so a failed write is reported but the path is still
        // returned.
        EXPECT_TRUE(writeHeif(path, image, options)) << name;
        return path;
    }
    QString jxl(const char* name, const QImage& image, double distance)
    {
        const QString path = dir.file(QString::fromLatin1(name));
        // A distance of 0 is the lossless case used below; 1.0 is used for the lossy files.
        EXPECT_TRUE(writeJxl(path, image, distance)) << name << ": is cjxl installed?";
        return path;
    }
};

// Each format through the one decoder chain: the quadrants' colours at
// their centres, opaque, in the right places; the thumbnail shows the
// picture (not the question mark); the header tells format, size and depth.
TEST_F(NewerFormats, EachFormatShowsItsPixelsItsThumbnailAndItsHeader)
{
    HeifOptions avif;
    avif.codec = heif_compression_AV1;
    const struct
    {
        const char* name;
        QString file;
        int tolerance;
        int format;
        int bitsPerPixel;
    } cases[] = {
        {"HEIC", heif("p.heic", quadrants(64, 48)), 14, 37, 24},
        {"AVIF", heif("p.avif", quadrants(64, 48), avif), 14, 38, 24},
        {"JPEG XL, lossy", jxl("p.jxl", quadrants(64, 48), 1.0), 14, 39, 24},
        {"JPEG XL, 16 bits lossless", jxl("deep.jxl", deepQuadrants(64, 48), 0), 0, 39, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = imaging::decodePicture({c.file, {}, nullptr});
        ASSERT_TRUE(decoded);
        const platform::Bitmap32& b = decoded->bitmap;
        ASSERT_EQ(b.size(), QSize(64, 48));
        EXPECT_EQ(decoded->orientation, 1);
        // The four 32 x 24 quadrants of a 64 x 48 picture are centred at (16, 12) red, (48, 12)
        // green, (16, 36) blue and (48, 36) white; the tolerance is 14 for lossy coding and 0 for
        // lossless.
        EXPECT_TRUE(near(b.pixel(16, 12), qRgb(255, 0, 0), c.tolerance))
            << rgbText(b.pixel(16, 12));
        EXPECT_TRUE(near(b.pixel(48, 12), qRgb(0, 255, 0), c.tolerance))
            << rgbText(b.pixel(48, 12));
        EXPECT_TRUE(near(b.pixel(16, 36), qRgb(0, 0, 255), c.tolerance))
            << rgbText(b.pixel(16, 36));
        EXPECT_TRUE(near(b.pixel(48, 36), qRgb(255, 255, 255), c.tolerance))
            << rgbText(b.pixel(48, 36));

        platform::Bitmap32 thumb;
        ASSERT_TRUE(imaging::MakeThumbnail(c.file, thumb, 160, 120));
        // The picture fills the thumbnail's middle: red left of the
        // centre and above it, blue below.
        EXPECT_TRUE(near(thumb.pixel(55, 40), qRgb(255, 0, 0), 30)) << rgbText(thumb.pixel(55, 40));
        EXPECT_TRUE(near(thumb.pixel(55, 75), qRgb(0, 0, 255), 30)) << rgbText(thumb.pixel(55, 75));

        const auto info = imaging::readPictureInfo({c.file, {}, nullptr});
        ASSERT_TRUE(info);
        EXPECT_EQ(info->format, c.format);
        EXPECT_EQ(info->size, QSize(64, 48));
        EXPECT_EQ(info->bitsPerPixel, c.bitsPerPixel);
    }
}

// HEIF's irot and imir boxes are applied by the decoder; the EXIF
// orientation the file also carries is for the details only and is not
// applied on top. The EXIF reader finds the Exif item.
TEST_F(NewerFormats, RotatedAndMirroredHeifShowsUprightOnce)
{
    // The stored picture has red at top-left. Turned clockwise, 64 x 48 becomes 48 x 64 and red
    // moves to the top-right, centred at (36, 16); half a turn puts it bottom-right at (48, 36);
    // mirroring puts it top-right at (48, 12).
    const struct
    {
        const char* name;
        heif_orientation orientation;
        QSize size;
        QPoint red; // where the stored top-left quadrant ends up
    } cases[] = {
        {"turned clockwise", heif_orientation_rotate_90_cw, {48, 64}, {36, 16}},
        {"turned half round", heif_orientation_rotate_180, {64, 48}, {48, 36}},
        {"mirrored", heif_orientation_flip_horizontally, {64, 48}, {48, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeifOptions options;
        options.orientation = c.orientation;
        // EXIF orientation 6 is written as well, so the checks below can show it is read but not
        // applied: orientationToApply stays 1 and the size follows the irot and imir boxes alone.
        options.exif = newerformats::exifBlock(6);
        const QString file = heif("turned.heic", quadrants(64, 48), options);

        const auto exif = platform::exif::readExifFromFile(file);
        ASSERT_TRUE(exif);
        EXPECT_EQ(exif->orientation(), 6);
        EXPECT_EQ(imaging::orientationToApply(file), 1);

        const auto decoded = imaging::decodePicture({file, {}, nullptr});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->orientation, 1);
        ASSERT_EQ(decoded->bitmap.size(), c.size);
        EXPECT_TRUE(near(decoded->bitmap.pixel(c.red.x(), c.red.y()), qRgb(255, 0, 0), 14))
            << rgbText(decoded->bitmap.pixel(c.red.x(), c.red.y()));
    }
}

// A raw file shows the camera's full-size preview, turned as the raw file
// says; without a preview, the raw data developed at half size.
TEST_F(NewerFormats, ARawFileShowsItsPreviewElseItsDataAtHalfSize)
{
    // The file carries orientation 6 and a preview. The 48 x 64 result shows the preview was
    // turned once: red ends top-right at (36, 16), and the stored bottom-right white ends
    // bottom-left at (12, 48).
    const QString withPreview =
        dir.write(QStringLiteral("p.dng"), newerformats::dng(64, 48, 6, true));
    // The decoder has already turned the preview, so nothing is left to apply.
    EXPECT_EQ(imaging::orientationToApply(withPreview), 1);
    const auto shown = imaging::decodePicture({withPreview, {}, nullptr});
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->bitmap.size(), QSize(48, 64));
    EXPECT_TRUE(near(shown->bitmap.pixel(36, 16), qRgb(255, 0, 0), 14))
        << rgbText(shown->bitmap.pixel(36, 16));
    EXPECT_TRUE(near(shown->bitmap.pixel(12, 48), qRgb(255, 255, 255), 14))
        << rgbText(shown->bitmap.pixel(12, 48));
    const auto info = imaging::readPictureInfo({withPreview, {}, nullptr});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 34);
    EXPECT_EQ(info->size, QSize(48, 64));
    const auto exif = platform::exif::readExifFromFile(withPreview);
    ASSERT_TRUE(exif);
    EXPECT_EQ(exif->orientation(), 6);

    const QString bare = dir.write(QStringLiteral("bare.dng"), newerformats::dng(64, 48, 1, false));
    const auto developed = imaging::decodePicture({bare, {}, nullptr});
    ASSERT_TRUE(developed);
    // Half of 64 x 48.
    EXPECT_EQ(developed->bitmap.size(), QSize(32, 24));
    // Grey sensor data: no quadrant colours.
    const platform::Color32 p = developed->bitmap.pixel(8, 6);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_FALSE(near(p, qRgb(255, 0, 0), 60)) << rgbText(p);
}

// sRGB value of a Display P3 colour (both with the sRGB curve).
QRgb p3ToSrgb(int r, int g, int b)
{
    const auto linear = [](int v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const auto encode = [](double c) {
        // Clamping keeps colours outside sRGB at 0 or 255 instead of producing out-of-range bytes.
        c = std::clamp(c, 0.0, 1.0);
        const double e = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
        return int(std::lround(e * 255));
    };
    const double lr = linear(r), lg = linear(g), lb = linear(b);
    // Worked for (200, 100, 50): linear red of about 0.578 and green of about 0.128 give a linear
    // sRGB red of about 0.679, which re-encodes to about 215, 15 above the P3 value.
    return qRgb(encode(1.2249 * lr - 0.2247 * lg), encode(-0.0420 * lr + 1.0419 * lg),
                encode(-0.0197 * lr - 0.0786 * lg + 1.0979 * lb));
}

// A Display P3 HEIC and a 10-bit AVIF come out as 8-bit sRGB.
TEST_F(NewerFormats, WideGamutAndDeepPicturesComeOutInSrgb)
{
    QImage flat(32, 32, QImage::Format_RGB32);
    flat.fill(qRgb(200, 100, 50));
    HeifOptions p3;
    p3.primaries = 12;
    HeifOptions deep;
    deep.codec = heif_compression_AV1;
    deep.bits = 10;
    // A flat colour in a 10-bit AVIF must come back as the same 8-bit value, within tolerance 5.
    const struct
    {
        const char* name;
        QString file;
        QRgb expected;
    } cases[] = {
        {"Display P3 HEIC", heif("p3.heic", flat, p3), p3ToSrgb(200, 100, 50)},
        {"10-bit AVIF", heif("deep.avif", flat, deep), qRgb(200, 100, 50)},
    };
    // The conversion moves the colour well beyond the tolerance.
    ASSERT_GT(std::abs(qRed(cases[0].expected) - 200), 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = imaging::decodePicture({c.file, {}, nullptr});
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(near(decoded->bitmap.pixel(16, 16), c.expected, 5))
            << rgbText(decoded->bitmap.pixel(16, 16)) << " expected " << qRed(c.expected) << ","
            << qGreen(c.expected) << "," << qBlue(c.expected);
    }
}

// The size in the header is held against the bound before any pixel is
// decoded: one byte less than the picture needs refuses it.
TEST_F(NewerFormats, TheBoundIsCheckedFromTheHeader)
{
    const QByteArray heic = readAll(heif("b.heic", quadrants(64, 48)));
    const QByteArray jpegXl = readAll(jxl("b.jxl", quadrants(64, 48), 1.0));
    // 64 x 48 pixels at 4 bytes each is 12288 bytes: that bound decodes and 12287 does not, for
    // both formats.
    for (const std::int64_t bound : {std::int64_t(64 * 48 * 4), std::int64_t(64 * 48 * 4 - 1)}) {
        imaging::formats::FormatRequest request;
        request.maxBytes = bound;
        const bool fits = bound == 64 * 48 * 4;
        EXPECT_EQ(bool(imaging::formats::decodeHeif(heic, request)), fits) << bound;
        EXPECT_EQ(bool(imaging::formats::decodeJxl(jpegXl, request)), fits) << bound;
    }
}

// Replaces every width and height the ispe boxes give.
QByteArray withIspe(QByteArray file, quint32 width, quint32 height)
{
    // Width sits 8 bytes after the ispe type and height 12 bytes after it; stopping when fewer
    // than 16 bytes remain keeps both writes inside the file. Searching again from at + 4 finds
    // each further box.
    for (qsizetype at = file.indexOf("ispe"); at >= 0; at = file.indexOf("ispe", at + 4)) {
        if (at + 16 > file.size())
            break;
        qToBigEndian(width, file.data() + at + 8);
        qToBigEndian(height, file.data() + at + 12);
    }
    return file;
}

// Damaged and hostile files of each format: nothing decoded, quickly, and
// the thumbnail is the question mark.
TEST_F(NewerFormats, DamagedAndHostileFilesAreUndecodable)
{
    HeifOptions avifOptions;
    avifOptions.codec = heif_compression_AV1;
    const QByteArray heic = readAll(heif("h.heic", quadrants(64, 48)));
    const QByteArray avif = readAll(heif("h.avif", quadrants(64, 48), avifOptions));
    const QByteArray jpegXl = readAll(jxl("h.jxl", quadrants(64, 48), 1.0));
    QByteArray scrambledHeic = heic;
    // Keeps the first half and overwrites the rest with the low byte of i * 131, leaving the size
    // unchanged.
    for (qsizetype i = scrambledHeic.size() / 2; i < scrambledHeic.size(); ++i)
        scrambledHeic[i] = char(i * 131);
    const QByteArray dng = newerformats::dng(64, 48, 1, false);
    // Width and height are the first long values of the main directory.
    const auto dngClaiming = [&](quint32 width, quint32 height) {
        QByteArray bytes = dng;
        // Entries begin at offset 10 in these files, are 12 bytes apart, and hold their value 8
        // bytes in, so the width goes into the second entry and the height into the third.
        qToLittleEndian(width, bytes.data() + 10 + 12 + 8);
        qToLittleEndian(height, bytes.data() + 10 + 24 + 8);
        return bytes;
    };
    // The first 8 header bytes stay, so the file still starts as a DNG; everything after them is
    // generated.
    QByteArray dngScrambled = dng.left(8);
    for (qsizetype i = 8; i < dng.size(); ++i)
        dngScrambled.append(char(i * 97 + 13));
    QByteArray scrambledJxl = jpegXl;
    // Bytes from offset 20 on are overwritten, leaving the start of the file intact.
    for (qsizetype i = 20; i < scrambledJxl.size(); ++i)
        scrambledJxl[i] = char(i * 71);
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"HEIC cut in half", heic.left(heic.size() / 2)},
        {"HEIC with random data after its boxes", scrambledHeic},
        {"HEIC claiming 100000 x 100000", withIspe(heic, 100000, 100000)},
        {"AVIF cut after its header", avif.left(300)},
        {"AVIF with a zero-sized item", withIspe(avif, 0, 0)},
        {"JPEG XL cut in half", jpegXl.left(jpegXl.size() / 2)},
        {"JPEG XL with random data after its header", scrambledJxl},
        {"DNG cut after its directories", dng.left(400)},
        {"DNG claiming 100000 x 100000", dngClaiming(100000, 100000)},
        {"DNG of random bytes after its header", dngScrambled},
    };
    // A failed thumbnail must match this placeholder byte for byte.
    const platform::Bitmap32 questionMark = imaging::MakeUnreadablePlaceholder(160, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first word of the case name, lower-cased, becomes the extension: "HEIC cut in half"
        // is written as bad.heic.
        const QString suffix = QString::fromLatin1(c.name).section(u' ', 0, 0).toLower();
        const QString file = dir.write(QStringLiteral("bad.") + suffix, c.bytes);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(imaging::decodePicture({file, {}, nullptr}));
        platform::Bitmap32 thumb;
        ASSERT_TRUE(imaging::MakeThumbnail(file, thumb, 160, 120));
        // 160 x 120 pixels at 4 bytes each covers the whole bitmap.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(thumb.bits()), 160 * 120 * 4),
                  QByteArray(reinterpret_cast<const char*>(questionMark.bits()), 160 * 120 * 4));
        // Decoding and the thumbnail together must finish within 5 s, so a hostile size has to be
        // refused rather than worked through.
        EXPECT_LT(timer.elapsed(), 5000);
        QFile::remove(file);
    }
}

} // namespace
