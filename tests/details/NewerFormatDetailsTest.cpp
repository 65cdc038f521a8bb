/*
 * Writes a 64 by 48 picture as HEIC, AVIF, JPEG XL and DNG into a temporary folder and checks that
 * the details list names each format and its width under "Image". Only the HEIC file carries an
 * Exif block, and the full details of that file must show its camera make and orientation in the
 * "EXIF Main IFD" group.
 */
#include "NewerFormatFiles.h"
#include "TestSupport.h"
#include "details/FillDetails.h"
#include "details/MediaInfoLibraryFunctions.h"

#include <gtest/gtest.h>

namespace {

// The value of the first row captioned `caption` in group `group`.
std::optional<QString> valueOf(const details::DetailsList& list, const QString& group,
                               const QString& caption)
{
    // Rows with a negative group index belong to no group and never match, and the first matching
    // row wins even if later rows repeat the caption.
    for (const details::DetailsRow& row : list.rows())
        if (row.group >= 0 && list.groups()[row.group] == group && row.caption == caption)
            return row.value.value_or(QString());
    return std::nullopt;
}

// The "Image" group names each newer format with its size; the EXIF groups
// come from the HEIF file's Exif item, read by the program's EXIF reader.
TEST(NewerFormatDetails, ImageGroupNamesTheFormatAndExifComesFromTheExifItem)
{
    testsupport::TempDir dir;
    newerformats::HeifOptions heic;
    heic.exif = newerformats::exifBlock(6);
    newerformats::HeifOptions avif;
    avif.codec = heif_compression_AV1;
    const QString heicFile = dir.file(QStringLiteral("p.heic"));
    const QString avifFile = dir.file(QStringLiteral("p.avif"));
    const QString jxlFile = dir.file(QStringLiteral("p.jxl"));
    ASSERT_TRUE(newerformats::writeHeif(heicFile, newerformats::quadrants(64, 48), heic));
    ASSERT_TRUE(newerformats::writeHeif(avifFile, newerformats::quadrants(64, 48), avif));
    ASSERT_TRUE(newerformats::writeJxl(jxlFile, newerformats::quadrants(64, 48), 1.0));
    // The DNG bytes come from the helper and are written as they are, not through an encoder, so
    // there is no write result to assert.
    const QString dngFile = dir.write(QStringLiteral("p.dng"), newerformats::dng(64, 48, 1, true));
    const struct
    {
        QString file;
        const char* format;
    } cases[] = {
        {heicFile, "High Efficiency Image File Format (HEIF)"},
        {avifFile, "AV1 Image File Format (AVIF)"},
        {jxlFile, "JPEG XL"},
        {dngFile, "RAW camera image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        details::DetailsList list;
        // Only the image part of the details is filled here; the EXIF groups need the full
        // FillDetailsList further down.
        details::AddImageInfoToList(c.file, list);
        EXPECT_EQ(valueOf(list, QStringLiteral("Image"), QStringLiteral("Format")),
                  QString::fromLatin1(c.format));
        EXPECT_EQ(valueOf(list, QStringLiteral("Image"), QStringLiteral("Width")),
                  QStringLiteral("64 pixels"));
    }

    details::DetailsList list;
    ASSERT_TRUE(details::FillDetailsList(heicFile, list));
    EXPECT_EQ(valueOf(list, QStringLiteral("EXIF Main IFD"), QStringLiteral("Camera make")),
              QStringLiteral("Maker"));
    EXPECT_EQ(valueOf(list, QStringLiteral("EXIF Main IFD"), QStringLiteral("Orientation")),
              QStringLiteral("Rotate 90°"));
}

} // namespace
