// Values of a well-formed block, in both byte orders: every section, every
// value form, and absence told apart from presence.

#include "ExifBlockBuilder.h"
#include "platform/exif/ExifReader.h"
#include "platform/exif/ExifTags.h"

#include <gtest/gtest.h>

using namespace platform::exif;
using namespace exiftest;

namespace {

// The bytes placed in the block as its thumbnail. The thumbnail directory records their offset and
// size.
const QByteArray kThumbnail("\xFF\xD8\xFF\xDB thumbnail \xFF\xD9", 16);

// A block as a camera writes it, with one tag of each value form added.
QByteArray cameraBlock(ByteOrder order)
{
    TiffBuilder b(order);
    // append returns where the bytes sit, and that value is stored below as JpegInterchangeFormat,
    // which thumbnailLocated() depends on.
    const quint32 thumbnail = b.append(kThumbnail);
    Sections s;
    // Main section. The description ends in blanks that valueText trims, and the two Xp tags are
    // little-endian UTF-16 ending in two NUL bytes.
    s.main = {
        TiffBuilder::ascii(tags::ImageDescription, "A description   "),
        TiffBuilder::ascii(tags::Make, "Maker"),
        b.shorts(tags::Orientation, {6}),
        b.rationals(tags::XResolution, {{72, 1}}),
        b.shorts(tags::ResolutionUnit, {2}),
        TiffBuilder::ascii(tags::DateTime, "2024:02:29 13:45:07"),
        TiffBuilder::raw(tags::XpTitle, 1, utf16le(u"Titel \u00e4\u2713"_qs) + QByteArray(2, '\0')),
        TiffBuilder::raw(tags::XpAuthor, 1, utf16le(u"Zo\u00eb"_qs) + QByteArray(2, '\0')),
    };
    // Exif section of 19 entries, covering every value form. Bare ids have no name constants.
    // 37380 and 37382 have zero denominators, and DateTimeDigitized is all blanks. For the DOUBLE,
    // b.u32 writes each 32-bit word in the block's order, so the word holding the sign and
    // exponent must come first in big-endian and second in little-endian.
    s.exif = {
        b.rationals(tags::ExposureTime, {{1, 250}}),
        b.shorts(tags::IsoSpeedRatings, {100, 200}),
        TiffBuilder::raw(tags::ExifVersion, 7, "0231"),
        TiffBuilder::ascii(tags::DateTimeOriginal, "2023:12:31 23:59:59"),
        TiffBuilder::ascii(tags::DateTimeDigitized, "    :  :     :  :  "),
        b.srationals(37379, {{-7, 4}}), // brightness
        b.srationals(37380, {{5, 0}}),  // exposure bias with a zero denominator
        b.rationals(37382, {{3, 0}}),   // subject distance with a zero denominator
        b.shorts(tags::ColorSpace, {65535}),
        b.longs(tags::PixelXDimension, {6000}),
        b.shorts(41492, {1200, 800}), // subject location
        TiffBuilder::raw(tags::UserComment, 7, QByteArray("ASCII\0\0\0Hello   ", 16)),
        TiffBuilder::raw(41728, 7, "\x03"), // file source
        TiffBuilder::raw(37121, 7, QByteArray("\1\2\3\0", 4)),
        TiffBuilder::raw(59933, 9, b.u32({quint32(-5)}), 4),
        TiffBuilder::raw(0xC001, 6, "\xFD"),                    // SBYTE -3
        TiffBuilder::raw(0xC002, 8, b.u16({quint16(-300)}), 2), // SSHORT
        TiffBuilder::raw(0xC003, 11, b.u32({0x3FC00000}), 4),   // FLOAT 1.5
        TiffBuilder::raw(0xC004, 12,
                         order == ByteOrder::BigEndian ? b.u32({0xC0020000, 0})
                                                       : b.u32({0, 0xC0020000}),
                         8), // DOUBLE -2.25
    };
    // Interop section. InteropVersion is stored as four characters, which version() later reads as
    // "1,00" with a comma separator.
    s.interop = {
        TiffBuilder::ascii(tags::InteropIndex, "R98"),
        TiffBuilder::raw(tags::InteropVersion, 7, "0100"),
    };
    // GPS section. The time stamp 13, 45 and 75/10 seconds, together with the date stamp, is what
    // gpsDateTime() combines into 13:45:07.500.
    s.gps = {
        TiffBuilder::raw(tags::GpsVersionId, 1, QByteArray("\2\2\0\0", 4)),
        TiffBuilder::ascii(tags::GpsLatitudeRef, "N"),
        b.rationals(tags::GpsLatitude, {{52, 1}, {30, 1}, {1234, 100}}),
        TiffBuilder::raw(tags::GpsAltitudeRef, 1, QByteArray("\1", 1)),
        b.rationals(tags::GpsAltitude, {{7, 2}}),
        b.rationals(tags::GpsTimeStamp, {{13, 1}, {45, 1}, {75, 10}}),
        TiffBuilder::raw(tags::GpsProcessingMethod, 7, QByteArray("UNICODE\0", 8) + b.utf16("GPS")),
        TiffBuilder::ascii(tags::GpsDateStamp, "2024:02:29"),
    };
    // Thumbnail section. Its Orientation of 1 differs from the main section's 6, which shows that
    // a tag id is looked up per section.
    s.thumbnail = {
        b.shorts(259, {6}),
        b.shorts(tags::Orientation, {1}),
        b.longs(tags::JpegInterchangeFormat, {thumbnail}),
        b.longs(tags::JpegInterchangeFormatLength, {quint32(kThumbnail.size())}),
    };
    return buildBlock(b, s);
}

class ExifValues : public testing::TestWithParam<ByteOrder>
{
protected:
    // The block is built and read afresh for each test. A failed ASSERT here stops the test before
    // its body can dereference an empty exif.
    void SetUp() override
    {
        auto read = readExifFromBuffer(cameraBlock(GetParam()));
        ASSERT_TRUE(read.has_value());
        exif = std::move(*read);
    }
    // Empty until SetUp reads the block, and dereferenced with -> in each test.
    std::optional<ExifData> exif;
};

TEST_P(ExifValues, SectionsAreReadWhole)
{
    // The reader must report the order the block was written in, which is the test parameter.
    EXPECT_EQ(exif->byteOrder(), GetParam());
    EXPECT_FALSE(exif->isEmpty());
    // Each directory's own entries plus the pointers the builder adds.
    const std::pair<Section, int> counts[] = {{Section::Main, 10},
                                              {Section::Exif, 20},
                                              {Section::Interop, 2},
                                              {Section::Gps, 8},
                                              {Section::Thumbnail, 4}};
    // Expected counts are written entries plus the pointers: main has 8 plus the Exif and GPS
    // pointers, 10; Exif has 19 plus the interop pointer, 20.
    for (const auto& [section, count] : counts) {
        SCOPED_TRACE(int(section));
        EXPECT_EQ(exif->tagCount(section), count);
        // A default-constructed LoadErrors stands for a section read with no errors.
        EXPECT_EQ(exif->loadErrors(section), LoadErrors());
        const auto list = exif->tags(section);
        // tags() must list each section in ascending id order.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](const Tag& a, const Tag& b) { return a.id() < b.id(); }));
    }
    EXPECT_TRUE(exif->thumbnailLocated());
}

TEST_P(ExifValues, ValueTextOfEveryForm)
{
    struct Case
    {
        Section section;
        quint16 id;
        QString text;
    };
    // valueText forms: rationals as n/d, including n/0; lists joined by ", "; trailing blanks
    // trimmed; text-coded comments without their code; other UNDEFINED bytes as spaced hex pairs
    // ("01 02 03 00"); GPS version bytes as decimals; signed and floating values in decimal.
    const Case cases[] = {
        {Section::Main, tags::ImageDescription, "A description"},
        {Section::Main, tags::Orientation, "6"},
        {Section::Main, tags::XResolution, "72/1"},
        {Section::Main, tags::XpTitle, u"Titel \u00e4\u2713"_qs},
        {Section::Main, tags::XpAuthor, u"Zo\u00eb"_qs},
        {Section::Exif, tags::IsoSpeedRatings, "100, 200"},
        {Section::Exif, tags::ExifVersion, "0231"},
        {Section::Exif, 37379, "-7/4"},
        {Section::Exif, 37380, "5/0"},
        {Section::Exif, tags::ColorSpace, "65535"},
        {Section::Exif, tags::PixelXDimension, "6000"},
        {Section::Exif, tags::UserComment, "Hello"},
        {Section::Exif, 37121, "01 02 03 00"},
        {Section::Exif, 59933, "-5"},
        {Section::Exif, 0xC001, "-3"},
        {Section::Exif, 0xC002, "-300"},
        {Section::Exif, 0xC003, "1.5"},
        {Section::Exif, 0xC004, "-2.25"},
        {Section::Interop, tags::InteropIndex, "R98"},
        {Section::Gps, tags::GpsVersionId, "2, 2, 0, 0"},
        {Section::Gps, tags::GpsLatitude, "52/1, 30/1, 1234/100"},
        {Section::Gps, tags::GpsProcessingMethod, "GPS"},
        {Section::Thumbnail, tags::Orientation, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.section) << "/" << c.id);
        const Tag* tag = exif->find(c.section, c.id);
        ASSERT_NE(tag, nullptr);
        // The tag is found first so that a failed lookup stops this case rather than dereferencing
        // null.
        EXPECT_EQ(exif->valueText(*tag), c.text);
    }
}

TEST_P(ExifValues, TypedGetters)
{
    // orientation() reads the main section's 6, not the thumbnail's 1.
    EXPECT_EQ(exif->orientation(), 6);
    EXPECT_EQ(exif->integer(Section::Thumbnail, tags::Orientation), 1);
    // Enumerated values come raw, whatever their range.
    EXPECT_EQ(exif->integer(Section::Exif, tags::ColorSpace), 65535);
    EXPECT_EQ(exif->integer(Section::Exif, 41728), 3);
    EXPECT_EQ(exif->integer(Section::Exif, 59933), -5);
    // The index picks a value within the tag: 41492 holds 1200 and 800, so index 1 gives 800.
    EXPECT_EQ(exif->integer(Section::Exif, 41492, 1), 800);

    EXPECT_EQ(exif->unsignedRational(Section::Exif, tags::ExposureTime), (URational{1, 250}));
    EXPECT_EQ(exif->unsignedRational(Section::Gps, tags::GpsLatitude, 2), (URational{1234, 100}));
    EXPECT_EQ(exif->signedRational(Section::Exif, 37379), (SRational{-7, 4}));
    EXPECT_DOUBLE_EQ(*exif->signedRational(Section::Exif, 37379)->toDouble(), -1.75);
    // A negative signed rational is no unsigned one.
    EXPECT_EQ(exif->unsignedRational(Section::Exif, 37379), std::nullopt);
    // A zero denominator is present, with no quotient.
    ASSERT_EQ(exif->signedRational(Section::Exif, 37380), (SRational{5, 0}));
    EXPECT_EQ(exif->signedRational(Section::Exif, 37380)->toDouble(), std::nullopt);
    ASSERT_EQ(exif->unsignedRational(Section::Exif, 37382), (URational{3, 0}));
    EXPECT_EQ(exif->unsignedRational(Section::Exif, 37382)->toDouble(), std::nullopt);

    EXPECT_EQ(exif->text(Section::Main, tags::Make), "Maker");
    EXPECT_EQ(exif->text(Section::Exif, tags::UserComment), "Hello");
    EXPECT_EQ(exif->dateTime(Section::Main, tags::DateTime),
              QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7), Qt::UTC));
    EXPECT_EQ(exif->dateTime(Section::Exif, tags::DateTimeOriginal),
              QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // The characters "0231" become {2, 3, 1}, which toString prints as "2.31". The GPS bytes 2, 2,
    // 0, 0 print as "2.20", and the interop "0100" with a comma separator as "1,00".
    EXPECT_EQ(exif->version(Section::Exif, tags::ExifVersion), (Version{2, 3, 1}));
    EXPECT_EQ(exif->version(Section::Exif, tags::ExifVersion)->toString(), "2.31");
    EXPECT_EQ(exif->version(Section::Interop, tags::InteropVersion)->toString(u','), "1,00");
    EXPECT_EQ(exif->version(Section::Gps, tags::GpsVersionId)->toString(), "2.20");
    EXPECT_EQ(exif->isoSpeedRatings(), "100, 200");
    // The 75/10 seconds of the GPS time stamp become 7 s 500 ms on the GPS date stamp's day, in
    // UTC.
    EXPECT_EQ(exif->gpsDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 7, 500), Qt::UTC));
}

// Every getter returns nullopt here, and the three groups show the reasons it can: no tag, a tag
// of the wrong kind or blank, or an index past the last value.
TEST_P(ExifValues, AbsenceIsToldApartFromPresence)
{
    // Absent tags.
    EXPECT_FALSE(exif->contains(Section::Main, tags::Artist));
    EXPECT_EQ(exif->text(Section::Main, tags::Artist), std::nullopt);
    EXPECT_EQ(exif->integer(Section::Gps, tags::Orientation), std::nullopt);
    EXPECT_EQ(exif->unsignedRational(Section::Exif, tags::FNumber), std::nullopt);
    // Present, but blank or of another kind.
    EXPECT_TRUE(exif->contains(Section::Exif, tags::DateTimeDigitized));
    // DateTimeDigitized is present but all blanks, so dateTime() finds no date in it.
    EXPECT_EQ(exif->dateTime(Section::Exif, tags::DateTimeDigitized), std::nullopt);
    EXPECT_EQ(exif->text(Section::Main, tags::Orientation), std::nullopt);
    EXPECT_EQ(exif->integer(Section::Main, tags::Make), std::nullopt);
    EXPECT_EQ(exif->unsignedRational(Section::Main, tags::Orientation), std::nullopt);
    // Past the last value.
    EXPECT_EQ(exif->integer(Section::Exif, 41492, 2), std::nullopt);
    // GpsLatitude holds three rationals, so index 3 is past the end.
    EXPECT_EQ(exif->unsignedRational(Section::Gps, tags::GpsLatitude, 3), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ExifValues,
                         testing::Values(ByteOrder::LittleEndian, ByteOrder::BigEndian),
                         [](const auto& info) {
                             return info.param == ByteOrder::LittleEndian ? "Intel" : "Motorola";
                         });

} // namespace
